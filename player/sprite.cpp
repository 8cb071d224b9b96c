// The runner's sprite and the auras of its powers.
#include "game/game.h"

namespace game {

void Game::MapPlayer(int, int) {}

}  // namespace game

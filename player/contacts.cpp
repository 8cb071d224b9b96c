// Contacts between the runner and world objects.
#include "game/game.h"

namespace game {

void Game::Pan(int, float, float, int) {}

}  // namespace game

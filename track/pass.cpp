// The object pass of Move.
#include "game/game.h"

namespace game {

void Game::ObjectPass() {}

}  // namespace game

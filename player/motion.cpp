// The runner's motion step.
#include "game/game.h"

namespace game {

void Game::MovePlayer() {}
void Game::Land(float) {}

}  // namespace game

// The step of one world object, by kind.
#include "game/game.h"

namespace game {

void Game::StepObject(int, int) {}

}  // namespace game

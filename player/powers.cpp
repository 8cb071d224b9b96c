// Water, wind and thunder powers; they arrive with the elemental powers.
#include "game/game.h"

namespace game {

void Game::BallWater() {}
void Game::BallWind() {}
void Game::BallThunder() {}

}  // namespace game

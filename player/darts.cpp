// Fire darts and thrown darts. The fire power arrives with the darts.
#include "game/game.h"

namespace game {

void Game::BallFire() {}

}  // namespace game

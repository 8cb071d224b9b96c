// The item schedule; pickups, orbs and the dart stock arrive with it.
#include "game/game.h"

namespace game {

void Game::RandGood() {}

}  // namespace game

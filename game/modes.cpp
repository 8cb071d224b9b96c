// Play modes chosen by the access code.
#include "game/game.h"

namespace game {

bool Game::PlayMode() { return true; }

}  // namespace game

// The restart, the wave start and the outcome of a wave.
#include "game/game.h"

namespace game {

void Game::Restart() {}
bool Game::WaveStart() { return true; }
int Game::Outcome() { return 2; }

}  // namespace game

// Bosses; they arrive with the boss waves' own work. Until then a boss wave
// has no boss to draw or to step.
#include "game/game.h"

namespace game {

void Game::MapBosses(int) {}
void Game::Boss1() {}
void Game::Boss2() {}
void Game::Boss3() {}

}  // namespace game

// Bosses; they arrive with the boss waves' own work. Until then a boss wave
// has no boss to draw or to step.
#include <algorithm>

#include "game/game.h"

namespace game {

void Game::AttackReset(int which) {
  int* what[3] = {&Bwhat1, &Bwhat2, &Bwhat3};
  float* vx[3] = {&Bvx1, &Bvx2, &Bvx3};
  float* vy[3] = {&Bvy1, &Bvy2, &Bvy3};
  int* go[3] = {Bgo1, Bgo2, Bgo3};
  if (which < 1 || which > 3) return;
  *what[which - 1] = 0;
  *vx[which - 1] = 0;
  *vy[which - 1] = 0;
  std::fill(go[which - 1], go[which - 1] + 10, 0);
}

void Game::MapBosses(int) {}
void Game::Boss1() {}
void Game::Boss2() {}
void Game::Boss3() {}

}  // namespace game

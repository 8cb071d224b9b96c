// The object store B with its front bl and tail br.
#include "game/game.h"

namespace game {

int Game::Add(Obj o) {
  if (br >= kStoreSize - 1) return -1;
  o.live = 1;
  B[++br] = o;
  return br;
}
void Game::WindBack() {}
void Game::ClearStore() {}
void Game::EraseRun(float, float, int) {}

}  // namespace game

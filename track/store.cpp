// The object store B: an append-only log with a front bl and a tail br,
// reclaimed as a whole once every record in use is dead.
#include <algorithm>
#include <string>

#include "game/game.h"

namespace game {

namespace {

// Zeroes the records written since the last clear and empties the store. Only
// that prefix can hold anything, so every record above br stays all zero
// without touching the whole array at every Map call of an empty store.
void Empty(Game& g) {
  int top = std::min(std::max(g.written_, g.br), kStoreSize - 1);
  std::fill(g.B, g.B + top + 1, Obj{});
  g.written_ = -1;
  g.bl = 0;
  g.br = -1;
}

}  // namespace

int Game::Add(Obj o) {
  // A full store drops the newcomer: nothing is written past the last record.
  if (br >= kStoreSize - 1) return -1;
  o.live = 1;
  B[++br] = o;
  written_ = std::max(written_, br);
  return br;
}

void Game::WindBack() {
  if (br < bl) Empty(*this);
}

void Game::ClearStore() { Empty(*this); }

void Game::EraseRun(float row, float col, int width) {
  Setpos(row, col);
  // A blank run on the ground line is written as "=", which mends the line.
  Put(std::string(static_cast<size_t>(width), con::ti(row) == 20 ? '=' : ' '));
}

void Game::EraseBubble(float row, float col) {
  EraseRun(row - 1, col, 2);
  EraseRun(row + 1, col, 2);
  EraseRun(row, col - 1, 6);
}

}  // namespace game

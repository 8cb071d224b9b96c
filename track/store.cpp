// The object store B: an append-only log with a front bl and a tail br,
// reclaimed as a whole once every record in use is dead.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>

#include "game/game.h"

namespace game {

// Zero bytes from calloc are records only for a type that memory can simply
// hold (an aggregate of numbers, nothing to construct or destroy).
static_assert(std::is_aggregate_v<Obj> && std::is_trivially_copyable_v<Obj> &&
              std::is_trivially_destructible_v<Obj>);

// calloc takes fresh pages from the system for a block this large and knows
// they are zero; Obj's zero bytes are its zero values.
Records::Records() : obj_(static_cast<Obj*>(std::calloc(kStoreSize, sizeof(Obj)))) {
  if (obj_ == nullptr) throw std::bad_alloc();
}

Records::~Records() { std::free(obj_); }

namespace {

// Zeroes the records written since the last clear and empties the store. Only
// that prefix can hold anything, so every record above br stays all zero
// without touching the whole array at every Map call of an empty store.
void Empty(Game& g) {
  int top = std::min(std::max(g.written_, g.br), kStoreSize - 1);
  // top + 1 first: with top -1 (nothing written), B + top would point before
  // the array.
  std::fill(g.B.data(), g.B.data() + (top + 1), Obj{});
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
  PutRun(con::ti(row) == 20 ? '=' : ' ', width);
}

void Game::PutRun(char c, int n) {
  static const std::string blanks(con::kCols, ' '), ground(con::kCols, '=');
  if (n <= con::kCols && (c == ' ' || c == '=')) {
    Put(std::string_view(c == ' ' ? blanks : ground).substr(0, static_cast<size_t>(std::max(n, 0))));
  } else {
    Put(std::string(static_cast<size_t>(std::max(n, 0)), c));
  }
}

void Game::EraseBubble(float row, float col) {
  EraseRun(row - 1, col, 2);
  EraseRun(row + 1, col, 2);
  EraseRun(row, col - 1, 6);
}

}  // namespace game

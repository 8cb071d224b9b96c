// What bosses 1 and 2 share besides the framework routines of Game: the box
// they keep to, the direction quadrant of their speed draws, the wander, and
// truncation to a cell.
#pragma once

#include "console/numbers.h"
#include "game/game.h"

namespace game::bosses {

// The next position (x - vx, y - vy) lies inside the box 6 < row < 28,
// 7 < column < 27.
inline bool InBox(float x, float y, float vx, float vy) {
  const float r = x - vx, c = y - vy;
  return 6 < r && r < 28 && 7 < c && c < 27;
}

// Points a freshly drawn (non-negative) speed pair into quadrant q: 1 down and
// right, 2 (and 0) down and left, 3 up and right, 4 up and left.
inline void Quadrant(int q, float& vx, float& vy) {
  if (q <= 2) vx = -vx;
  if (q % 2 != 0) vy = -vy;
}

// Truncation toward zero of a row or column worked out in double precision.
inline int Trunc(double v) { return con::TruncToInt(v); }

// One frame of a wander: turns with a chance of 1/(5 - frames since the last
// turn), always when the next position would leave the box, and stops with a
// chance of 1/(life - frames in the state). Slots 1 to 3 of `go` as for both
// bosses. True when the wander is over (the caller resets the attack).
inline bool Wander(Game& g, float x, float y, float& vx, float& vy, int* go, int life) {
  go[1] += 1;
  go[2] += 1;
  int r1 = g.rand() % (5 - go[1]);
  int r2 = g.rand() % (life - go[2]);
  if (!InBox(x, y, vx, vy)) r1 = 0;
  if (r1 == 0) {
    go[1] = 0;
    vx = static_cast<float>((g.rand() % 101 - 20) / 50.0);
    vy = static_cast<float>((g.rand() % 101 - 20) / 50.0);
    Quadrant(go[3], vx, vy);
    if (!InBox(x, y, vx, vy)) r2 = 0;
  }
  return r2 == 0;
}

}  // namespace game::bosses

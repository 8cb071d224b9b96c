// The runner's motion step: the first half of Move.
//
// Rows grow downwards: the runner stands on row 18 on top of the ground line
// (row 20) or on row 22 under it. Vx is subtracted from X, so a positive Vx
// moves up. Speeds, steps and the home-column comparisons are worked out in
// double and stored back as float; the jump heights depend on that rounding.
#include <algorithm>

#include "game/game.h"

namespace game {

namespace {

// value + step, worked out in double and stored as float.
float AddD(float value, double step) {
  return static_cast<float>(static_cast<double>(value) + step);
}

}  // namespace

void Game::MovePlayer() {
  const bool slow = Ice != 0;

  // Clamps, only here: the integration below may carry the runner past them,
  // and the next frame brings it back.
  if (X < 3) X = 3;
  if (Y < 1) {
    Y = 1;
    Vy = 0;
  }
  if (Y > 29) {
    Y = 29;
    Vy = 0;
  }

  // Integration. A leftward Vy lasts a single frame; a rightward one decays.
  if (!slow) {
    X = X - Vx;
    Y = Y + Vy;
    Vy = static_cast<float>(std::max(static_cast<double>(Vy) - 0.05, 0.0));
  } else {
    X = AddD(X, -static_cast<double>(Vx) / 2);
    Y = AddD(Y, static_cast<double>(Vy) / 2);
    Vy = static_cast<float>(std::max(static_cast<double>(Vy) - 0.025, 0.0));
  }

  if (Up == 0) {
    // Home drift: at rest the runner sways between Ding and Ding - 0.5 (one
    // console column), every third frame, or every frame in the wind.
    const float sway = slow ? 0.25f : 0.5f;
    if (!slow && Wind != 0) {
      if (T % 2 == 0) {
        if (Y < Ding) Y += sway;
      } else {
        if (Y >= Ding) Y -= sway;
      }
    } else if (T % 6 == 0) {
      if (Y < Ding) Y += sway;
    } else if (T % 6 == 3) {
      if (Y >= Ding) Y -= sway;
    }

    // Return push towards home, applied by the next frame's integration. The
    // wind holds the runner at the right edge, so it is not pushed back left.
    const double y = Y, ding = Ding;
    if (y <= ding - 1.25) Vy = slow ? 0.25f : 0.5f;
    if (y >= ding + 1.25 && Wind == 0) Vy = slow ? -0.25f : -0.5f;
  }

  // Vertical rules: the first that holds, and only it.
  const double gravity = slow ? 0.175 : 0.35;
  if (Up == 0 && Down == 0 && Vx > 0 && X <= 18) {
    Down = 0;  // a flip up from the underside reaches the top
    Land(18);
  } else if (Down == 2 && X <= 22) {
    Down = 1;  // the anti-gravity jump comes back under the line
    Land(22);
  } else if (Up == 0 && Down == 1 && Vx < 0 && X >= 22) {
    Down = 1;  // a flip down or a dive reaches the underside
    Land(22);
  } else if (Up > 0 && Down == 0 && X > 18) {
    Land(18);  // a jump falls back onto the line
  } else if (Down == 2) {
    Vx = AddD(Vx, gravity);  // pulled back up towards the line
  } else if (Up > 0 && Upt == 0) {
    Vx = AddD(Vx, -gravity);
  } else if (Up > 0 && Upt > 0) {
    // Hover: the climb dies away and the height is held. The erase runs while
    // Upt is still 1 so it clears the hovering legs, which the jumping posture
    // would not cover. Slowed, the count runs on even frames only.
    Vx = static_cast<float>(std::max(static_cast<double>(Vx) - (slow ? 0.125 : 0.25), 0.0));
    if (!slow || T % 2 == 0) {
      if (Upt == 1) Map(-1, 0);
      Upt -= 1;
    }
  }
}

void Game::Land(float row) {
  // Landing stops every motion but leaves Upt: a runner brought down while
  // hovering starts its next jump hovering.
  Up = 0;
  Vx = 0;
  Vy = 0;
  X = row;
  // The sprite may have crossed the ground line; repaint five cells under it.
  Setpos(20, Y - 2.5f);
  Put("==========");
}

}  // namespace game

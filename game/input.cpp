// Jump input and talents: the arrow keys at the start of every frame.
//
// Left and right nudge the runner while held; up and down act once per press
// (the latches u1/u2 hold a press until the key is seen released).
#include <cmath>

#include "game/game.h"

namespace game {

void Game::KeysLeftRight() {
  // Half a cell per frame at home, 0.075 less per cell of distance; beyond 20/3
  // cells the sign turns and the key pushes the runner back home. The distance
  // is a float difference, the rest is worked out in double.
  float dist = std::fabs(Ding - Y);
  float s = static_cast<float>((10 - 1.5 * static_cast<double>(dist)) / 20);
  if (KeyHeld(con::Key::Left)) Vy = -s;
  if (KeyHeld(con::Key::Right)) Vy = s;  // both held: right wins
}

void Game::KeyUp() {
  if (!KeyHeld(con::Key::Up) || u1 != 0) return;
  u1 = 1;  // latched even when nothing below applies
  const bool blink = Ren == 2;
  if (Down == 1) {
    // Flip up from the underside: the one jump the wind still allows.
    Down = 0;
    Up = 0;
    if (blink) {
      Map(-1, 0);
      Vx = 0;
      X = 18;
      Li = 5;
    } else {
      Vx = 7.0f;
      Vy = 0.3f;
    }
  } else if (Up == 0 && Wind == 0) {
    Down = 0;
    Up = 1;
    if (blink) {
      Map(-1, 0);
      Vx = 1.0f;
      X = 10.0f;
      Map(0, 3);
      Li = 5;
    } else {
      Vx = 2.0f;
      Vy = 0.1f;
    }
  } else if (Up == 1 && Wind == 0) {
    Down = 0;
    Up = 2;
    if (blink) {
      Map(-1, 0);
      Vx = 1.0f;
      X = X - 6;
      Map(0, 3);
      Li = 5;
    } else {
      Vx = 1.5f;
      Vy = 0.1f;
    }
  } else if (Ren == 3 && Up == 2 && Wind == 0) {
    // Hover: rise gently, then hold the height for 30 frames.
    Down = 0;
    Up = 3;
    Vx = 1.0f;
    Vy = 0.5f;
    Upt = 30;
  } else if (Ren == 4 && Up == 2 && Wind == 0) {
    Down = 0;
    Up = 3;
    Vx = 1.8f;
    Vy = 0.1f;
  }
}

void Game::KeyDown() {
  if (!KeyHeld(con::Key::Down) || u2 != 0) return;
  u2 = 1;
  if (Down == 1 && Ren == 5) {
    // Anti-gravity: jump away from the line, downwards.
    Down = 2;
    Up = 0;
    Vx = -1.7f;
    return;
  }
  Down = 1;
  Up = 0;
  if (Ren == 2) {
    Map(-1, 0);
    Vx = 0;
    X = 22;
    Map(0, 3);
    Li = 5;
  } else {
    if (Upt != 0) {
      // Erase while the sprite still shows its hovering legs.
      Map(-1, 0);
      Upt = 0;
    }
    Vx = -7.0f;
  }
}

void Game::KeyLatches() {
  if (!KeyHeld(con::Key::Up)) u1 = 0;
  if (!KeyHeld(con::Key::Down)) u2 = 0;
}

}  // namespace game

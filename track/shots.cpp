// Boss shots: the bouncer, wall bouncer and roller that boss 2 lobs (kinds 10
// to 12) and the five bolts of boss 3 (kinds 13 to 17).
#include "game/game.h"

namespace game {

namespace {

// Row floor and erase of the old image; then, for a live shot, the move.
// False for a dead shot, which only erases.
bool EraseAndMove(Game& g, Obj& o, int width) {
  if (o.x < 5) o.x = 5;
  g.EraseRun(o.x, o.y, width);
  if (!o.live) return false;
  o.x -= o.vx;
  o.y -= o.vy;
  return true;
}

void Lobbed(Game& g, int type, int i) {
  Obj& o = g.B[i];
  if (!EraseAndMove(g, o, 2)) return;
  // A rolling shot speeds up to the right instead of falling.
  if (o.mode == 1)
    o.vy = static_cast<float>(o.vy - 0.2);
  else
    o.vx = static_cast<float>(o.vx - 0.35);
  if (o.x >= 25) {  // bounces on row 25, losing a fifth of its speed
    o.x = 25;
    o.vx = static_cast<float>(o.vx * -0.8);
  }
  if (o.kind == 11 && o.y <= 1) {
    o.y = 1;
    o.vy = -o.vy;
  }
  if (o.kind == 12 && o.y <= 1) {
    o.y = 1;
    o.vx = 0;
    o.vy = -0.5f;
    o.mode = 1;
  }
  g.Color(o.kind == 10 ? 0 : o.kind == 11 ? 1 : 5);
  g.Setpos(o.x, o.y);
  g.Put(o.age % 4 <= 1 ? "▃" : "▍");
  if (type == 1) g.Pan(o.kind, o.x, o.y, i);
}

void Bolt(Game& g, int type, int i) {
  Obj& o = g.B[i];
  if (!EraseAndMove(g, o, 4)) return;
  static constexpr int kColour[5] = {2, 1, 4, 5, 3};
  static constexpr const char* kImage[5] = {"●", "●*", "●", "●<", "●X"};
  g.Color(kColour[o.kind - 13]);
  g.Setpos(o.x, o.y);
  g.Put(kImage[o.kind - 13]);
  if (type == 1) g.Pan(1, o.x, o.y, i);
}

}  // namespace

void Game::StepShot(int type, int i) {
  if (B[i].kind >= 10 && B[i].kind <= 12)
    Lobbed(*this, type, i);
  else if (B[i].kind >= 13 && B[i].kind <= 17)
    Bolt(*this, type, i);
}

void Game::BoltRules(int i) {
  Obj& o = B[i];
  if (o.kind >= 13 && o.kind <= 15 && o.mode != 0) {
    // Reaching its stop row the bolt levels out and flies straight left.
    if (o.x == static_cast<float>(o.mode)) {
      o.vx = 0;
      o.mode = 0;
    }
  } else if (o.kind == 16) {
    // It steers towards the runner's row.
    if (o.x < X && o.vx >= -1)
      o.vx = static_cast<float>(o.vx - 0.2);
    else if (o.x > X && o.vx <= 1)
      o.vx = static_cast<float>(o.vx + 0.2);
  }
}

}  // namespace game

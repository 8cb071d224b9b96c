// Boss 3: holds its column, follows the runner's row and fires bolts: spreads
// of three, single bolts of five kinds, bursts, and the taunt whose banner
// scrolls its sentence across the field.
#include <cmath>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

namespace {

// Swings towards the runner's row by 0.3 a frame, up to 1.5 rows a frame,
// with no damping.
void Track(Game& g) {
  if (g.Bx3 > g.X && g.Bvx3 < 1.5) g.Bvx3 = static_cast<float>(g.Bvx3 + 0.3);
  if (g.Bx3 < g.X && g.Bvx3 > -1.5) g.Bvx3 = static_cast<float>(g.Bvx3 - 0.3);
}

void Choose(Game& g) {
  // No taunt while the boss hangs on the ground line: its banner needs the
  // rows above and below.
  do {
    g.Bwhat3 = g.rand() % 12;
  } while (g.Bwhat3 == 11 && std::fabs(g.Bx3 - 20) <= 1);
  if (g.Bwhat3 == 11) g.Bgo3[2] = g.rand() % 5;
}

void Bolt(Game& g, int kind, float x, float vx, float vy, int mode) {
  g.Add(Obj{.x = x, .y = g.By3 - 1, .vx = vx, .vy = vy, .kind = kind, .mode = mode, .live = 1});
}

// Three bolts from the arm: one climbing and one sinking, each levelling out
// three rows away, and one flying level.
void Spread(Game& g, int kind) {
  const int tr = con::TruncToInt(g.Bx3);
  const float x = static_cast<float>(tr - 1);
  Bolt(g, kind, x, 1, 1, tr - 4);
  Bolt(g, kind, x, -1, 1, tr + 2);
  Bolt(g, kind, x, 0, 1, 0);
}

void Single(Game& g) {
  const int tr = con::TruncToInt(g.Bx3);
  float vy = static_cast<float>((g.rand() % 100) / 80.0 + 0.5);
  if (g.Bwhat3 == 5) vy = vy * 3 / 4;  // the steering bolt flies slower
  Bolt(g, g.Bwhat3 + 11, static_cast<float>(tr - 1), 0, vy, 0);
}

// One four-cell slice of the banner: a letter row between two rows of blocks.
// Letter kinds rise by four per frame, as the banner moves four cells per
// frame, so the middle row spells the sentence from left to right.
void Slice(Game& g, int n) {
  const int s = g.Bgo3[2];
  for (int i = 1; i <= 4; ++i) {
    const float y = g.By3 - 1 + static_cast<float>(i);
    g.Add(Obj{.x = g.Bx3 - 1, .y = y, .vy = 4, .kind = 100 * s + 80 + 4 * n + i, .live = 1});
    g.Add(Obj{.x = g.Bx3, .y = y, .vy = 4, .kind = 99, .live = 1});
    g.Add(Obj{.x = g.Bx3 - 2, .y = y, .vy = 4, .kind = 99, .live = 1});
  }
}

// Erasers that ride behind the last slice and wipe the banner from its tail.
void Erasers(Game& g) {
  for (int i = 1; i <= 4; ++i) {
    const float y = g.By3 - 1 + static_cast<float>(i);
    for (float x : {g.Bx3 - 1, g.Bx3, g.Bx3 - 2}) g.Add(Obj{.x = x, .y = y, .vy = 4, .kind = 98, .live = 1});
  }
}

}  // namespace

void Game::Boss3() {
  BossDrops(Bx3, By3);
  Bx3 -= Bvx3;
  By3 -= Bvy3;
  if (Bwhat3 <= 8) Track(*this);
  if (Bwhat3 == 0) Choose(*this);

  int* go = Bgo3;
  if (Bwhat3 == 0) return;
  go[1] += 1;
  const int n = go[1];
  switch (Bwhat3) {
    case 1:
    case 7:
    case 8:
      if (n == 6) {
        Spread(*this, Bwhat3 == 1 ? 13 : Bwhat3 == 7 ? 14 : 15);
        AttackReset(3);
      }
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      if (n == 6) {
        Single(*this);
        AttackReset(3);
      }
      break;
    case 9:
    case 10:
      Bvx3 = 0;
      if (n >= 6 && n % 2 == 0) Bolt(*this, 13, Bx3 - 1, 0, 1, 0);
      if (n > (Bwhat3 == 9 ? 7 : 11)) AttackReset(3);
      break;
    case 11:
      Bvx3 = 0;
      if (n >= 8 && n <= 20) Slice(*this, n);
      if (n == 20) Erasers(*this);
      if (n > 19) AttackReset(3);
      break;
    default:
      break;
  }
}

}  // namespace game

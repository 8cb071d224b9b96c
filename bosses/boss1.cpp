// Boss 1: wanders, sprays drifters, fires homers, calls lightning down on the
// cell where the runner stood, dashes leaving a trail, walks left dropping
// splitters.
#include <cmath>
#include <cstdlib>

#include "bosses/common.h"
#include "console/numbers.h"
#include "game/game.h"

namespace game {

using bosses::InBox;
using bosses::Trunc;
using bosses::Quadrant;

namespace {

// The dash draws the stretch it is about to travel, ten points along the move.
void DashTrail(Game& g) {
  g.Color(5);
  for (int i = 0; i < 10; ++i) {
    const float di = static_cast<float>(i);
    const int r = Trunc(g.Bx1 - static_cast<double>(di * g.Bvx1) / 10);
    const int c = Trunc(g.By1 - static_cast<double>(di * g.Bvy1) / 10);
    g.At(static_cast<float>(r), static_cast<float>(c), "█");
    g.TrailPush(static_cast<float>(r), static_cast<float>(c));
  }
  g.Color(0);
}

// A new attack. Spray and shots need room on both sides, the lightning a boss
// low and far enough right, the walk room to walk left.
void Choose(Game& g) {
  for (;;) {
    g.Bwhat1 = g.rand() % 7;
    switch (g.Bwhat1) {
      case 2:
      case 3:
        if (g.By1 <= 10 || g.By1 > 25) continue;
        return;
      case 4:
        if (g.By1 <= 15 || g.Bx1 < 20) continue;
        g.Bgo1[2] = Trunc(g.Bx1);
        g.Bgo1[3] = Trunc(g.By1 - 1);
        return;
      case 5:
        // Five cells a frame at most: a boss further than that from the box
        // (only ever placed there by hand) would look for a way in for ever.
        if (!(g.Bx1 - 5 < 28 && g.Bx1 + 5 > 6 && g.By1 - 5 < 27 && g.By1 + 5 > 7)) continue;
        do {
          g.Bgo1[3] = g.rand() % 4 + 1;
          g.Bvx1 = static_cast<float>((g.rand() % 101) / 20.0);
          g.Bvy1 = static_cast<float>((g.rand() % 101) / 20.0);
          Quadrant(g.Bgo1[3], g.Bvx1, g.Bvy1);
        } while (!(std::fabs(g.Bvx1) + std::fabs(g.Bvy1) > 3 && InBox(g.Bx1, g.By1, g.Bvx1, g.Bvy1)));
        return;
      case 6:
        if (g.By1 <= 17 || g.By1 > 25) continue;
        return;
      default:
        return;
    }
  }
}

// Only the draw 24/30 of the column speed passes the test against the double
// 0.8 (0.8 in single precision lies just above it), so every drifter leaves at
// 0.8 cells per frame with a row speed within a quarter of a row.
void Spray(Game& g) {
  float vx, vy;
  do {
    vx = static_cast<float>((g.rand() % 21 - 10) / 40.0);
    vy = static_cast<float>((g.rand() % 25) / 30.0);
  } while (!(vx > 0.8 || vy > 0.8));
  if (g.rand() % 50 == 0) vx = 0;
  g.Add(Obj{.x = g.Bx1, .y = g.By1 - 1, .vx = vx, .vy = vy, .kind = 6, .live = 1});
}

void Lightning(Game& g) {
  int* go = g.Bgo1;
  const int n = go[1];
  if (n <= 8) {
    // The bolt's tip climbs one row per frame from the boss's arm.
    g.At(static_cast<float>(go[2]), static_cast<float>(go[3]), n == 1 ? " " : go[2] == 20 ? "==" : "  ");
    go[2] -= 1;
    const int k = g.rand() % 4;
    g.Color(k % 2 == 0 ? 6 : 9);
    g.At(static_cast<float>(go[2]), static_cast<float>(go[3]), k <= 1 ? ") " : "】");
    g.Color(0);
  }
  if (n == 6) {
    go[5] = Trunc(g.X);
    go[6] = Trunc(g.Y);
  }
  if (n != 11) return;
  g.Map(0, g.Kill != 0 ? 1 : 0);
  const float r5 = static_cast<float>(go[5]), c6 = static_cast<float>(go[6]);
  g.At(r5, c6 + 1, "  ");
  g.At(r5, c6 - 1, "  ");
  g.At(r5 + 1, c6, "  ");
  g.At(r5 - 1, c6, "  ");
  // From the tip through the locked cell on to the edge of the field.
  const int dr = go[2] - go[5], dc = go[3] - go[6];
  g.Color(6);
  for (int t = 0;; ++t) {
    const int r = Trunc(go[2] - t * dr / 30.0);
    const int c = Trunc(go[3] - t * dc / 30.0);
    if (r <= 5 || r > 29 || c < 0 || c > 28) break;
    g.Panboss(r, c);
    g.At(static_cast<float>(r), static_cast<float>(c), "█");
    g.TrailPush(static_cast<float>(r), static_cast<float>(c));
    // A cell locked on the tip itself gives a beam with no direction: that
    // one cell is struck once.
    if (dr == 0 && dc == 0) break;
  }
  g.Color(0);
  g.Map(-1, 0);
  g.AttackReset(1);
}

// Returns true when the dash is over.
bool Dash(Game& g) {
  int* go = g.Bgo1;
  go[1] += 1;
  go[2] += 1;
  int r1 = g.rand() % (5 - go[1]);
  int r2 = g.rand() % (10 - go[2]);
  if (!InBox(g.Bx1, g.By1, g.Bvx1, g.Bvy1)) r1 = 0;
  if (r1 == 0) {
    // A turn keeps the quadrant but must change both speeds by more than one.
    const int ovx = Trunc(g.Bvx1), ovy = Trunc(g.Bvy1);
    go[1] = 0;
    do {
      g.Bvx1 = static_cast<float>((g.rand() % 101 - 20) / 20.0);
      g.Bvy1 = static_cast<float>((g.rand() % 101 - 20) / 20.0);
      Quadrant(go[3], g.Bvx1, g.Bvy1);
    } while (!(std::fabs(g.Bvx1) + std::fabs(g.Bvy1) > 3 && std::fabs(g.Bvx1 - static_cast<float>(ovx)) > 1 &&
               std::fabs(g.Bvy1 - static_cast<float>(ovy)) > 1));
    if (!InBox(g.Bx1, g.By1, g.Bvx1, g.Bvy1)) r2 = 0;
  }
  return r2 == 0;
}

}  // namespace

void Game::Boss1() {
  BossDrops(Bx1, By1);
  TrailErase();
  if (Bwhat1 == 5) DashTrail(*this);
  Bx1 -= Bvx1;
  By1 -= Bvy1;
  if (Bwhat1 == 0) Choose(*this);

  int* go = Bgo1;
  switch (Bwhat1) {
    case 1:
      if (bosses::Wander(*this, Bx1, By1, Bvx1, Bvy1, go, 10)) AttackReset(1);
      break;
    case 2:
      go[1] += 1;
      if (go[1] >= 7) {
        Bvy1 = -0.3f;  // drifts right while it sprays
        Spray(*this);
      }
      if (go[1] >= 9) AttackReset(1);
      break;
    case 3:
      go[1] += 1;
      if (go[1] >= 7 && go[1] % 3 == 0) {
        Bvy1 = -0.3f;
        Add(Obj{.x = Bx1, .y = By1 - 1, .kind = 8, .live = 1});
      }
      if (go[1] > 15) AttackReset(1);
      break;
    case 4:
      go[1] += 1;
      Lightning(*this);
      break;
    case 5:
      if (Dash(*this)) AttackReset(1);
      break;
    case 6:
      go[1] += 1;
      if (go[1] >= 7 && go[1] % 10 == 0) {
        By1 -= 1;
        Add(Obj{.x = Bx1, .y = By1 - 1, .vy = 1, .kind = 9, .live = 1});
      }
      if (go[1] > 31) AttackReset(1);
      break;
    default:
      break;
  }
}

}  // namespace game

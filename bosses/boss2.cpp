// Boss 2: wanders, blasts crosses through three marked points, hunts the
// runner with two markers and sweeps a whole column or row, or backs off to
// the lower right and lobs bouncing shots.
#include <cmath>

#include "bosses/common.h"
#include "console/numbers.h"
#include "game/game.h"

namespace game {


using bosses::Trunc;

namespace {

bool Near(float r, float c, float pr, float pc) { return std::fabs(r - pr) <= 2 && std::fabs(c - pc) <= 2; }

// Three points in distinct rows and columns, none next to the boss or the
// runner; the pick starts over at the first point that is too close.
void PickPoints(Game& g) {
  int* go = g.Bgo2;
  for (;;) {
    bool again = false;
    for (int i = 1; i <= 3 && !again; ++i) {
      go[2 * i + 1] = g.rand() % 28 + 1;
      go[2 * i] = g.rand() % 25 + 5;
      const float r = static_cast<float>(go[2 * i]), c = static_cast<float>(go[2 * i + 1]);
      again = Near(r, c, g.Bx2, g.By2) || Near(r, c, g.X, g.Y);
    }
    if (again) continue;
    if (go[2] != go[4] && go[2] != go[6] && go[4] != go[6] && go[3] != go[5] && go[3] != go[7] &&
        go[5] != go[7])
      return;
  }
}

void Choose(Game& g) {
  g.Bwhat2 = g.rand() % 7;
  switch (g.Bwhat2) {
    case 2:
      PickPoints(g);
      break;
    case 3:
      g.Bgo2[2] = g.rand() % 2;
      break;
    case 4:
    case 5:
    case 6:
      g.Bvy2 = -1.5f;  // off to the lower right
      g.Bvx2 = -0.5f;
      break;
    default:
      break;
  }
}

void CrossStrike(Game& g) {
  int* go = g.Bgo2;
  const int n = go[1];
  if (n <= 20) {
    // The markers fly from the boss to their points in ten frames, then sparkle there.
    for (int i = 1; i <= 3; ++i) {
      const float row = static_cast<float>(go[2 * i]), col = static_cast<float>(go[2 * i + 1]);
      const float dr = row - g.Bx2, dc = col - g.By2;
      if (n <= 10) {
        const float pr = g.Bx2 + static_cast<float>(n - 1) * dr / 10;
        const float pc = g.By2 + static_cast<float>(n - 1) * dc / 10;
        g.At(pr, pc, std::fabs(pr - 20) < 0.5f ? "==" : "  ");
        g.Setpos(g.Bx2 + static_cast<float>(n) * dr / 10, g.By2 + static_cast<float>(n) * dc / 10);
      } else {
        g.Setpos(row, col);
      }
      const int k = g.rand() % 4;
      g.Color(k % 2 == 0 ? 3 : 10);
      g.Put(k > 1 ? "＋" : "×");
      g.Color(0);
    }
    return;
  }
  g.Map(0, g.Kill != 0 ? 1 : 0);
  g.Color(3);
  // Cells in order of distance from the centres, so the trail queue later
  // clears the crosses from the middle outward.
  for (int m = 0; m <= 30; ++m)
    for (int i = 1; i <= 3; ++i) {
      const int row = go[2 * i], col = go[2 * i + 1];
      const int arms[4][2] = {{row + m, col}, {row - m, col}, {row, col + m}, {row, col - m}};
      for (const auto& cell : arms) {
        const int r = cell[0], c = cell[1];
        if (r <= 5 || r >= 30 || c < 0 || c >= 30) continue;
        g.Panboss(r, c);
        g.At(static_cast<float>(r), static_cast<float>(c), "█");
        g.TrailPush(static_cast<float>(r), static_cast<float>(c));
      }
    }
  g.Color(0);
  g.Map(-1, 0);
  g.AttackReset(2);
}

// Blanks the markers of orientation o around (lr, lc) and mends the ground line.
void EraseMarkers(Game& g, int o, int lr, int lc) {
  const float r = static_cast<float>(lr), c = static_cast<float>(lc);
  if (o == 0) {
    g.At(r - 3, c, "  ");
    g.At(r + 3, c, "  ");
    g.Color(0);
    g.At(20, c, "==");
  } else {
    g.At(r, c - 3.5f, "    ");
    g.At(r, c + 2.5f, "    ");
    g.Color(0);
    g.At(20, c + 2.5f, "====");
    g.At(20, c - 3.5f, "====");
  }
}

// Column orientation (0): a marker above and below (r, c); row orientation (1)
// puts blanks left and right of it.
void DrawMarkers(Game& g, int o, float r, float c) {
  if (o == 0) {
    g.At(r - 3, c, "▼");
    g.At(r + 3, c, "▲");
  } else {
    g.At(r, c - 3, " ");
    g.At(r, c + 3, " ");
  }
}

void LineStrike(Game& g) {
  int* go = g.Bgo2;
  const int n = go[1];
  if (n <= 18) {
    EraseMarkers(g, go[3], go[4], go[5]);
    if (n % 4 == 0) go[3] = 1 - go[3];
    g.Color(n % 6 <= 2 ? 3 : 5);
    DrawMarkers(g, go[3], g.X, g.Y);
    go[4] = Trunc(g.X + 0.5);
    go[5] = Trunc(g.Y + 0.5);
    g.Color(0);
    if (n == 18) EraseMarkers(g, go[3], go[4], go[5]);
    return;
  }
  // The cell is locked: the markers stay on it in the final orientation.
  go[3] = go[2];
  EraseMarkers(g, go[3], go[4], go[5]);
  g.Color(n % 4 <= 1 ? 3 : 5);
  DrawMarkers(g, go[3], static_cast<float>(go[4]), static_cast<float>(go[5]));
  g.Color(0);
  if (n < 25) return;
  g.Color(3);
  if (go[2] == 0) {
    for (int r = 4; r <= 29; ++r) {
      g.At(static_cast<float>(r), static_cast<float>(go[5]), "█");
      g.TrailPush(static_cast<float>(r), static_cast<float>(go[5]));
      g.Panboss(r, go[5]);
    }
  } else {
    for (int c = 0; c <= 28; ++c) {
      g.At(static_cast<float>(go[4]), static_cast<float>(c), "█");
      g.TrailPush(static_cast<float>(go[4]), static_cast<float>(c));
      g.Panboss(go[4], c);
    }
  }
  g.AttackReset(2);
}

// One lobbed shot aimed to land on the runner's row after d frames, when it
// has flown the d cells to the runner's column (halfway in wave 7).
void Lob(Game& g) {
  float d = g.By2 - g.Y;
  if (g.Boss == 6) d = d / 2;
  // A boss in the runner's own column has no flight to aim: no shot.
  if (d == 0) return;
  const float fall = (g.Bx2 - g.X) / d;
  const float lift = static_cast<float>(static_cast<double>(d - 1) * 0.35 / 2);
  const float vx = static_cast<float>(static_cast<double>(fall) + static_cast<double>(lift));
  g.CpGuai(g.Bwhat2 + 2, g.Bx2, g.By2, vx, 1);
}

}  // namespace

void Game::Boss2() {
  BossDrops(Bx2, By2);
  TrailErase();
  Bx2 -= Bvx2;
  By2 -= Bvy2;
  if (Bwhat2 == 0) Choose(*this);

  int* go = Bgo2;
  switch (Bwhat2) {
    case 1:
      if (bosses::Wander(*this, Bx2, By2, Bvx2, Bvy2, go, 30)) AttackReset(2);
      break;
    case 2:
      go[1] += 1;
      CrossStrike(*this);
      break;
    case 3:
      go[1] += 1;
      LineStrike(*this);
      break;
    case 4:
    case 5:
    case 6:
      go[1] += 1;
      if (By2 > 27) Bvy2 = 0;
      if (Bx2 > 23) Bvx2 = 0;
      if (go[1] > 20)
        AttackReset(2);
      else if (go[1] > 13 && go[1] % 3 == 0)
        Lob(*this);
      break;
    default:
      break;
  }
}

}  // namespace game

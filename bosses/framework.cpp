// What the three bosses share: the attack reset, the water-drop hits, the trail
// queue that blanks drawn beams a few cells per frame, the beam judgement and
// the boss sprites of the erase and draw passes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bosses/common.h"
#include "console/numbers.h"
#include "game/game.h"

namespace game {


void Game::AttackReset(int which) {
  int* what[3] = {&Bwhat1, &Bwhat2, &Bwhat3};
  float* vx[3] = {&Bvx1, &Bvx2, &Bvx3};
  float* vy[3] = {&Bvy1, &Bvy2, &Bvy3};
  int* go[3] = {Bgo1, Bgo2, Bgo3};
  if (which < 1 || which > 3) return;
  *what[which - 1] = 0;
  *vx[which - 1] = 0;
  *vy[which - 1] = 0;
  std::fill(go[which - 1], go[which - 1] + 10, 0);
}

void Game::BossStart(int which) {
  AttackReset(which);
  if (which == 1) Bx1 = 10, By1 = 20;
  if (which == 2) Bx2 = 15, By2 = 20;
  if (which == 3) Bx3 = 21, By3 = 20;
}

namespace {

// The places a boss reaches by its own moves in an attempt: its sprite and
// its erase reach a row above and below it and from a cell left of it to two
// right, all on the grid (boss 2 backs off as far as column 28.5).
bool OnField(float row, float col) { return row > 0 && row < con::kLines - 1 && col > 0.5f && col <= 28.5f; }

}  // namespace

void Game::BossRetry() {
  // A retry keeps each boss where it stood and in its attack, with its work
  // array cleared. An attack of boss 1 counted in that array starts its count
  // again: the walk takes three more steps left, the spray and the shots
  // drift right 0.3 cells a frame for up to 9 and 16 frames. A player who
  // keeps losing within one such attack would see the boss walk off the
  // field, out of reach of all but thrown darts, its sprite landing through
  // refused cursor moves; so a boss whose kept attack could carry it off
  // starts over. The lightning's bolt is kept in the array too: cleared, it
  // would rise from the grid's corner, outside the field, and strike nothing.
  if (Boss == 1 || Boss == 6) {
    const float reach_left = Bwhat1 == 6 ? 3.0f : 0.0f;
    const float reach_right = Bwhat1 == 2 ? 9 * 0.3f : Bwhat1 == 3 ? 16 * 0.3f : 0.0f;
    if (!OnField(Bx1, By1 - reach_left) || !OnField(Bx1, By1 + reach_right))
      BossStart(1);
    else if (Bwhat1 == 4)
      AttackReset(1);
  }
  // Boss 3 follows the runner's row with no bounds of its own: it can swing
  // past the top line and be caught there by the loss.
  if ((Boss == 2 || Boss == 6) && !OnField(Bx2, By2)) BossStart(2);
  if ((Boss == 3 || Boss == 6) && !OnField(Bx3, By3)) BossStart(3);
}

void Game::BossDrops(float bx, float by) {
  for (auto& drop : I) {
    const int row = drop[0], col = drop[1];
    // No absolute value on the columns: a drop anywhere to the boss's right
    // counts, as does one up to two cells to its left.
    if (std::fabs(bx - static_cast<float>(row)) < 2 && by - static_cast<float>(col) <= 2) {
      At(static_cast<float>(row), static_cast<float>(col), row == 20 ? "===" : "   ");
      drop[0] = drop[1] = -1;
      Bblo -= 2 * Lv + 8;
      Exp += 2;
    }
  }
}

namespace {

// Blanks one queued cell, mending the ground line when it lies on it.
void BlankCell(Game& g, int k) {
  g.At(g.Bway[k][0], g.Bway[k][1], g.Bway[k][0] == 20.0f ? "==" : "  ");
}

// Cells blanked at once when the queue is full of pending cells.
constexpr int kTrailSpill = 8;

}  // namespace

void Game::TrailPush(float row, float col) {
  if (Bbl >= kTrailSize) {
    // Full. A storm of beams (wave 7) can push more than the queue holds. The
    // cells already blanked make room first: the pending ones move down to
    // the start, which changes nothing on the screen or in the erase counts.
    // Only when every slot is pending are the oldest few blanked at once.
    if (Bbr == 0)
      for (; Bbr < kTrailSpill; ++Bbr) BlankCell(*this, Bbr);
    std::memmove(Bway, Bway + Bbr, sizeof(Bway[0]) * static_cast<size_t>(Bbl - Bbr));
    Bbl -= Bbr;
    Bbr = 0;
  }
  Bway[Bbl][0] = row;
  Bway[Bbl][1] = col;
  Bbl += 1;
}

void Game::TrailErase() {
  if (Bbr == Bbl && Bbr != 0) Bbr = Bbl = 0;
  // The bound is recomputed before every pass: a long queue drains fast, the
  // last few cells one step at a time.
  for (int i = 1; i <= (Bbl - Bbr) / 5 + 3; ++i) {
    if (Bbr < Bbl) {
      BlankCell(*this, Bbr);
      Bbr += 1;
    }
  }
}

void Game::Panboss(int row, int col) {
  const float r = static_cast<float>(row), c = static_cast<float>(col);
  // The runner's contact points lie within a row and a cell and a half of
  // its middle: a beam cell three away or more touches none of them (a
  // beam is drawn cell by cell, a hundred and more a frame).
  if (std::fabs(X - r) >= 3 || std::fabs(Y - c) >= 3) return;
  Spot pts[3];
  ContactPoints(pts);
  // Each boss attack hurts at most once: its flag stays set until the attack
  // reset. The runner's after-hit immunity does not shield it from beams.
  auto check = [&](const Spot& p, bool present, int& flag) {
    if (present && Wind == 0 && Thun == 0 && std::fabs(p.row - r) < 1 && std::fabs(p.col - c) < 1 &&
        flag == 0) {
      Blo -= 20;
      flag = 1;
      Killb = 20;
      Kill = 1;
    }
  };
  for (const Spot& p : pts) {
    check(p, Boss == 1 || Boss == 6, Bgo1[4]);
    check(p, Boss == 2 || Boss == 6, Bgo2[8]);
  }
}

namespace {

// Tell colour of boss 1: what it is about to do shows in its first five frames.
int TellColour(const Game& g) {
  if (g.Bgo1[1] <= 5) {
    if (g.Bwhat1 == 2) return 1;
    if (g.Bwhat1 == 3) return 5;
    if (g.Bwhat1 == 6) return 8;
  }
  return 4;
}

void DrawBoss1(Game& g) {
  const float x = g.Bx1, y = g.By1;
  if (g.Bwhat1 == 5) {
    g.Color(5);
    g.At(x, y, "█");
  } else if (g.Bwhat1 == 4 && g.Bgo1[1] >= 7 && g.Bgo1[1] <= 10) {
    // Taking aim: a crosshair on the locked cell instead of the body.
    const float r = static_cast<float>(g.Bgo1[5]), c = static_cast<float>(g.Bgo1[6]);
    g.Color(4);
    g.At(r - 1, c, "︻");
    g.At(r, c - 1, "【");
    g.At(r, c + 1, "】");
    g.At(r + 1, c, "︼");
  } else {
    const int tell = TellColour(g);
    g.Color(0);
    g.At(x - 1, y - 0.5f, "●●");
    g.Color(tell);
    if (g.Bwhat1 == 4)
      g.At(x, y - 0.5f, "██(");  // the arm is raised for the lightning
    else
      g.At(x, y - 1, ")██(");
    g.At(x + 1, y - 0.5f, "……");
  }
  g.Color(0);
}

// Blank runs of a boss body, as (row, column-cell) offsets and widths.
struct Run {
  float dr, dc;
  int width;
};

// Blanks the body of a boss at (x, y), then draws the ground line again under
// a boss that stands on or next to it.
void EraseBody(Game& g, float x, float y, std::initializer_list<Run> runs, const char* ground) {
  for (const Run& r : runs) {
    g.Setpos(x + r.dr, y + r.dc);
    g.PutRun(' ', r.width);
  }
  g.Color(0);
  if (std::abs(con::ti(x) - 20) <= 1) g.At(20, y - 1, ground);
}

void EraseBoss1(Game& g) {
  const float x = g.Bx1, y = g.By1;
  if (g.Bwhat1 == 5) {
    g.At(x, y, con::ti(x) == 20 ? "==" : "  ");
    return;
  }
  EraseBody(g, x, y, {{-1, -0.5f, 4}, {0, -1, 6}, {1, -0.5f, 4}}, "======");
}

void DrawBoss2(Game& g) {
  const float x = g.Bx2, y = g.By2;
  g.Color(0);
  g.At(x - 1, y - 1, "\\ ");
  g.Put("●");
  g.Color(3);
  g.At(x, y - 1, "◥");
  g.Color(5);
  g.Put("JJJ");
  g.Color(0);
  g.Put(">");
  g.Color(3);
  g.At(x + 1, y - 1, "◢█◣");
  g.Color(0);
}

void EraseBoss2(Game& g) { EraseBody(g, g.Bx2, g.By2, {{-1, -1, 4}, {0, -1, 6}, {1, -1, 6}}, "======"); }

void DrawBoss3(Game& g) {
  const float x = g.Bx3, y = g.By3;
  // Yellow while taunting, magenta before a poison bolt, green otherwise.
  const int head = g.Bwhat3 == 6 ? 3 : g.Bwhat3 == 11 ? 5 : 2;
  g.Color(head);
  if (g.Bwhat3 == 11) {
    g.At(x - 1, y - 0.5f, " ●-");
    g.At(x, y, "/");
  } else {
    g.At(x - 1, y - 0.5f, "●-");
    g.At(x, y, "┃");
  }
  g.Color(0);
  g.At(x + 1, y - 1, "●●●");
  g.Color(0);
}

void EraseBoss3(Game& g) { EraseBody(g, g.Bx3, g.By3, {{-1, -0.5f, 5}, {0, 0, 2}, {1, -1, 6}}, "======="); }

}  // namespace

void Game::MapBosses(int type) {
  const bool one = Boss == 1 || Boss == 6, two = Boss == 2 || Boss == 6, three = Boss == 3 || Boss == 6;
  if (type == -1) {
    if (one) EraseBoss1(*this);
    if (two) EraseBoss2(*this);
    if (three) EraseBoss3(*this);
  } else if (type == 0) {
    if (one) DrawBoss1(*this);
    if (two) DrawBoss2(*this);
    if (three) DrawBoss3(*this);
  }
}

}  // namespace game

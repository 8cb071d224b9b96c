// A retried boss wave keeps each boss where it stood and in its attack, with
// its work array cleared; an attack counted in that array starts its count
// again. A player who kept losing within such an attack saw boss 1 walk off
// the left of the field, or drift off its right, out of reach of all but
// thrown darts and drawn through refused cursor moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

// The places a boss reaches by the rules in one attempt, from which its
// sprite stays on the 60x37 grid.
bool OnField(float row, float col) { return row > 0 && row < 36 && col > 0.5f && col <= 28.5f; }

struct Boss {
  float *x, *y;
  int* what;
  int* go;
  float start_x, start_y;
};
Boss Of(game::Game& g, int b) {
  if (b == 1) return {&g.Bx1, &g.By1, &g.Bwhat1, g.Bgo1, 10, 20};
  if (b == 2) return {&g.Bx2, &g.By2, &g.Bwhat2, g.Bgo2, 15, 20};
  return {&g.Bx3, &g.By3, &g.Bwhat3, g.Bgo3, 21, 20};
}

// The first attempt of boss wave `wave` against `boss` (all three in wave 7),
// the runner immortal, so that it falls only when made to.
void FirstAttempt(game::Game& g, int wave, int boss) {
  g.code = "hold on 1";
  g.Restart();
  g.Win = wave;
  ASSERT_TRUE(g.WaveStart());
  if (wave != 7) g.Boss = boss;  // the first attempt draws one at random
}

// The runner falls where the wave stands: the frame loop's end, the loss,
// the restart and the retry's wave start.
void LoseAndRetry(game::Game& g) {
  g.Map(-1, 0);
  g.Blo = 0;
  ASSERT_EQ(g.Outcome(), 0);
  g.Restart();
  ASSERT_TRUE(g.WaveStart());
}

// The shape the fuzzed runs showed: the boss put in an attack, then the
// player losing `lose_at` frames into every attempt, `losses` times. Each
// frame the boss must be on the field; the retry at which it starts over
// from its first place (0: never) is checked.
TEST(BossRetry, ALossInTheMiddleOfAnAttackRepeated) {
  struct Case {
    const char* what;
    int wave, boss;
    float x, y;
    int attack, lose_at, losses;
    int starts_over;  // the retry that finds it at its first place, attack reset
    bool caught_off = false;  // (x, y) is where the loss finds it, off the field
  } cases[] = {
      // Two steps left in each attempt: at the 8th retry, from column 2,
      // three more would take it off.
      {"walk, two steps an attempt", 1, 1, 10, 18, 6, 25, 12, 8},
      {"walk in the last wave", 7, 1, 10, 18, 6, 25, 12, 8},
      // One step, one loss: the walk goes on where it stood.
      {"walk, one loss", 1, 1, 10, 22, 6, 15, 1, 0},
      // The shots drift right 0.3 cells a frame once the first is fired; the
      // drift of a whole retried attack would take it off from 25.5.
      {"shots", 3, 1, 12, 24, 3, 14, 6, 1},
      {"spray", 5, 1, 12, 25, 2, 8, 6, 2},
      // Caught off the field by the loss (boss 3 swings past the top line
      // following the runner): back at its first place at once.
      {"boss 3 above the top line", 3, 3, -0.7f, 20, 0, 1, 1, 1, true},
      {"boss 2 left of the field", 1, 2, 30, -4, 0, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h(3);
    game::Game& g = h.game();
    FirstAttempt(g, c.wave, c.boss);
    const Boss b = Of(g, c.boss);
    if (!c.caught_off) *b.x = c.x, *b.y = c.y, *b.what = c.attack;
    int starts_over = 0;
    std::string off;  // the first place off the field
    for (int retry = 1; retry <= c.losses; ++retry) {
      for (int f = 0; f < c.lose_at; ++f) {
        g.Frame();
        if (off.empty() && !OnField(*b.x, *b.y)) {
          std::ostringstream s;
          s << "(" << *b.x << ", " << *b.y << ") in attempt " << retry << ", frame " << f + 1;
          off = s.str();
        }
      }
      if (c.caught_off) *b.x = c.x, *b.y = c.y;
      LoseAndRetry(g);
      if (starts_over == 0 && *b.x == b.start_x && *b.y == b.start_y && *b.what == 0) starts_over = retry;
    }
    EXPECT_EQ(off, "");
    EXPECT_EQ(starts_over, c.starts_over);
    if (c.starts_over == 0) {
      EXPECT_EQ(*b.what, c.attack) << "a retry keeps the attack";
    }
  }
}

// The lightning keeps its bolt's cell in the work array: a retry would raise
// the bolt from the grid's corner, above the field (its pieces landing on the
// top line through refused cursor moves), and strike nothing. The retry
// resets it; the boss stays where it stood.
TEST(BossRetry, ARetriedLightningIsReset) {
  Headless h(3);
  game::Game& g = h.game();
  FirstAttempt(g, 1, 1);
  g.Bx1 = 22, g.By1 = 18, g.Bwhat1 = 4;
  g.Bgo1[2] = 22, g.Bgo1[3] = 17;  // as its choice sets them
  for (int f = 0; f < 5; ++f) g.Frame();
  LoseAndRetry(g);
  EXPECT_NE(g.Bwhat1, 4);
  EXPECT_EQ(g.Bx1, 22);
  EXPECT_EQ(g.By1, 18);
  for (int f = 0; f < 8; ++f) g.Frame();
  EXPECT_EQ(h.Line(0), "") << "bolt pieces on the top line";
}

}  // namespace

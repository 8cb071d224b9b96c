// Boss 1: its choice rules, the wander and dash limits, the spray, the walk,
// the dash trail and the lightning beam.
#include <gtest/gtest.h>

#include <cmath>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

struct BossOne : ::testing::Test {
  Headless h{7};
  game::Game& g = h.game();
  void SetUp() override {
    g.Restart();
    g.Boss = 1;
    g.Win = 1;
    g.X = 18;
    g.Y = 6;
    g.Bx1 = 10;
    g.By1 = 20;
  }
  // Steps until the attack resets; returns the number of steps.
  int RunAttack(int what) {
    g.AttackReset(1);
    g.Bwhat1 = what;
    int steps = 0;
    do {
      g.Boss1();
      ++steps;
    } while (g.Bwhat1 != 0 && steps < 100);
    return steps;
  }
};

bool Inside(float x, float y) { return 6 < x && x < 28 && 7 < y && y < 27; }

TEST_F(BossOne, NoLightningFromItsStartingPlace) {
  for (int k = 0; k < 3000; ++k) {
    g.AttackReset(1);
    g.Bx1 = 10;
    g.By1 = 20;
    g.Boss1();
    ASSERT_NE(g.Bwhat1, 4);
  }
  // Low enough and far enough right, it comes.
  int lightning = 0;
  for (int k = 0; k < 300; ++k) {
    g.AttackReset(1);
    g.Bx1 = 22;
    g.By1 = 20;
    g.Boss1();
    lightning += g.Bwhat1 == 4;
  }
  EXPECT_GT(lightning, 0);
}

TEST_F(BossOne, WanderAndDashLastAtMostNineFramesAndTheDashKeepsToTheBox) {
  int dashes = 0, longest = 0, start = 0;
  for (int step = 0; step < 40000; ++step) {
    const int before = g.Bwhat1;
    g.Boss1();
    if (before == 5) {
      ASSERT_TRUE(Inside(g.Bx1, g.By1)) << g.Bx1 << "," << g.By1 << " step " << step;
    }
    // Frames of one wander or dash: from the step that chose it to the step
    // that reset it.
    const bool roams = g.Bwhat1 == 1 || g.Bwhat1 == 5;
    if (before == 0 && roams) start = step;
    if ((before == 1 || before == 5) && g.Bwhat1 == 0) longest = std::max(longest, step - start + 1);
    dashes += before == 0 && g.Bwhat1 == 5;
    // Hold the runner still on the left; nothing else moves it here.
    g.X = 18;
    g.Y = 6;
  }
  EXPECT_GT(dashes, 50);
  EXPECT_LE(longest, 9);
  EXPECT_GE(longest, 7);
}

TEST_F(BossOne, EverySprayedDrifterFliesLeftAtPointEight) {
  int straight = 0, drifters = 0;
  for (int k = 0; k < 200; ++k) {
    g.Restart();
    g.Bx1 = 10;
    g.By1 = 20;
    ASSERT_EQ(RunAttack(2), 9);
    ASSERT_EQ(g.br, 2);
    for (int i = 0; i <= g.br; ++i) {
      const game::Obj& o = g.B[i];
      ASSERT_EQ(o.kind, 6);
      EXPECT_EQ(o.vy, 0.8f);
      EXPECT_LE(std::fabs(o.vx), 0.25f);
      EXPECT_EQ(o.x, 10.0f);
      straight += o.vx == 0;
      ++drifters;
    }
    // The boss drifts right by 0.3 from the frame after the first spawn.
    EXPECT_FLOAT_EQ(g.By1, 20.6f);
  }
  EXPECT_GT(straight, drifters / 21 / 4);  // one in about 21 draws, plus one in 50
}

TEST_F(BossOne, TheWalkEndsThreeCellsLeftDroppingThreeSplitters) {
  ASSERT_EQ(RunAttack(6), 32);
  EXPECT_EQ(g.By1, 17.0f);
  ASSERT_EQ(g.br, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.B[i].kind, 9);
    EXPECT_EQ(g.B[i].y, 18.0f - static_cast<float>(i));
    EXPECT_EQ(g.B[i].vy, 1.0f);
  }
}

TEST_F(BossOne, ShotsAreThreeHomersOnFramesNineTwelveAndFifteen) {
  ASSERT_EQ(RunAttack(3), 16);
  ASSERT_EQ(g.br, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.B[i].kind, 8);
  EXPECT_FLOAT_EQ(g.By1, 22.1f);
}

TEST_F(BossOne, TheDashTrailCoversTheStretchAheadBeforeTheMove) {
  g.Bwhat1 = 5;
  g.Bgo1[3] = 1;
  g.Bvx1 = -2;  // down
  g.Bvy1 = 3;   // left
  g.Boss1();
  ASSERT_GE(g.Bbl, 10);
  const float want[10][2] = {{10, 20}, {10, 19}, {10, 19}, {10, 19}, {10, 18},
                             {11, 18}, {11, 18}, {11, 17}, {11, 17}, {11, 17}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(g.Bway[i][0], want[i][0]) << i;
    EXPECT_EQ(g.Bway[i][1], want[i][1]) << i;
  }
  EXPECT_EQ(g.Bx1, 12.0f);
  EXPECT_EQ(g.By1, 17.0f);
}

// Lightning from (22, 20): the tip rises from (22, 19) to row 14; the cell
// locked in frame 6 is struck in frame 11.
struct Lightning : BossOne {
  void Start() {
    g.Bx1 = 22;
    g.By1 = 20;
    g.AttackReset(1);
    g.Bwhat1 = 4;
    g.Bgo1[2] = 22;
    g.Bgo1[3] = 19;
  }
};

TEST_F(Lightning, TheBeamFollowsTheCellLockedInFrameSix) {
  for (bool stays : {true, false}) {
    Start();
    g.Blo = 100;
    for (int n = 1; n <= 10; ++n) {
      g.Boss1();
      if (n == 6) {
        EXPECT_EQ(g.Bgo1[5], 18);
        EXPECT_EQ(g.Bgo1[6], 6);
      }
      if (n == 8) {
        EXPECT_EQ(g.Bgo1[2], 14);
      }
      if (n == 7 && !stays) g.X = 13;  // jumps off the beam line
    }
    const int before = g.Bbl;
    g.Boss1();
    EXPECT_EQ(g.Bwhat1, 0);
    EXPECT_EQ(g.Blo, stays ? 80.0f : 100.0f) << stays;
    // The 31st cell of the beam is the locked one.
    EXPECT_EQ(g.Bway[before + 30][0], 18.0f);
    EXPECT_EQ(g.Bway[before + 30][1], 6.0f);
  }
}

TEST_F(Lightning, ALockedCellOnTheTipStrikesThatOneCellOnce) {
  Start();
  g.Bgo1[1] = 10;
  g.Bgo1[2] = 14;
  g.Bgo1[3] = 19;
  g.Bgo1[5] = 14;
  g.Bgo1[6] = 19;
  g.X = 14;
  g.Y = 19;
  g.Blo = 100;
  const int before = g.Bbl;
  g.Boss1();
  EXPECT_EQ(g.Bbl - before, 1);
  EXPECT_EQ(g.Bway[before][0], 14.0f);
  EXPECT_EQ(g.Bway[before][1], 19.0f);
  EXPECT_EQ(g.Blo, 80.0f);
  EXPECT_EQ(g.Bwhat1, 0);
}

}  // namespace

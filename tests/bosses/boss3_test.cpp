// Boss 3: row tracking, the choice near the ground line, the spawns of the
// sixth frame, the spread, the taunt banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

// Steps boss 3 through Boss3, adding ObjectPass where its shots must move or appear on the
// console. The boss keeps its column and follows the runner's row, so tests that need it still set
// X equal to Bx3, and the tracking test sets them far apart. Begin forces an attack, and the tests
// then count steps to its firing frame or until Bwhat3 returns to 0.
struct BossThree : ::testing::Test {
  Headless h{5};
  game::Game& g = h.game();
  void SetUp() override {
    g.Restart();
    g.Boss = 3;
    g.Win = 5;
    g.X = 21;
    g.Y = 6;
    g.Bx3 = 21;
    g.By3 = 20;
  }
  void Begin(int what) {
    g.AttackReset(3);
    g.Bwhat3 = what;
  }
};

TEST_F(BossThree, NoTauntWithinARowOfTheGroundLine) {
  int taunts = 0;
  // Rows 19 to 21 must never bring attack 11, while 18.5 and 22 lie just outside the band and
  // supply the taunts counted below. That count shows the taunt can be chosen at all.
  for (float row : {19.0f, 20.0f, 21.0f, 18.5f, 22.0f}) {
    for (int k = 0; k < 600; ++k) {
      g.AttackReset(3);
      g.Bx3 = row;
      g.X = row;  // no tracking
      g.Boss3();
      if (row >= 19 && row <= 21) {
        ASSERT_NE(g.Bwhat3, 11) << row;
      } else {
        taunts += g.Bwhat3 == 11;
      }
    }
  }
  EXPECT_GT(taunts, 0);
}

TEST_F(BossThree, TheRowSpeedSwingsInStepsOfPointThreeUpToOneAndAHalf) {
  g.Bx3 = 10;
  g.X = 28;
  // Negative speeds move down, towards row 28. The six steps add up to 6 rows, from 10 to 16, so
  // the boss does not reach the runner's row and turn back. The last two entries show the limit
  // holding.
  const float want[6] = {-0.3f, -0.6f, -0.9f, -1.2f, -1.5f, -1.5f};
  for (float v : want) {
    g.Bwhat3 = 1;  // a spread kept from its sixth frame
    // Putting the frame count back before each step means the spread never fires or ends, which
    // leaves only the tracking to observe.
    g.Bgo3[1] = 0;
    g.Boss3();
    EXPECT_FLOAT_EQ(g.Bvx3, v);
  }
}

TEST_F(BossThree, EveryAttackFiresInItsSixthFrame) {
  for (int what = 1; what <= 10; ++what) {
    g.Restart();
    g.Bx3 = 12;
    g.X = 12;
    Begin(what);
    for (int n = 1; n <= 5; ++n) g.Boss3();
    EXPECT_EQ(g.br, -1) << what;
    g.Boss3();
    // Attacks 2 to 6 fire kinds 13 to 17 in order. The spread and both bursts share kind 13 with
    // attack 2, and attacks 7 and 8 fire kinds 14 and 15 in threes.
    const int kind = what == 1 ? 13 : what <= 6 ? what + 11 : what == 7 ? 14 : what == 8 ? 15 : 13;
    ASSERT_GE(g.br, 0) << what;
    EXPECT_EQ(g.B[0].kind, kind) << what;
    // Shots start one row above and one column left of the boss, which stands at (12, 20).
    EXPECT_EQ(g.B[0].x, 11.0f) << what;
    EXPECT_EQ(g.B[0].y, 19.0f) << what;
    // A burst has fired only its first shot by now; the rest follow in later frames.
    EXPECT_EQ(g.br, what == 1 || what == 7 || what == 8 ? 2 : 0) << what;
    if (what >= 2 && what <= 6) {
      // Single bolts: 0.5 to 0.5 + 99/80 cells a frame, the steering one at three quarters.
      const float top = what == 5 ? 1.7375f * 3 / 4 : 1.7375f;
      const float low = what == 5 ? 0.375f : 0.5f;
      EXPECT_GE(g.B[0].vy, low) << what;
      EXPECT_LE(g.B[0].vy, top) << what;
    }
  }
}

TEST_F(BossThree, BurstsFireEveryOtherFrameStandingStill) {
  for (int what : {9, 10}) {
    g.Restart();
    g.Bx3 = 12.5f;
    // The runner is 12.5 rows away, so a zero speed shows that the burst suspends tracking, not
    // that there was nothing to track.
    g.X = 25;
    Begin(what);
    int steps = 0;
    do {
      g.Boss3();
      ++steps;
      EXPECT_EQ(g.Bvx3, 0.0f);
    } while (g.Bwhat3 != 0);
    // Shots leave in frames 6 and 8 for attack 9, and in frames 6, 8, 10 and 12 for attack 10,
    // which ends with its last shot.
    EXPECT_EQ(steps, what == 9 ? 8 : 12);
    EXPECT_EQ(g.br + 1, what == 9 ? 2 : 4);
    EXPECT_EQ(g.B[0].x, 11.5f);  // not truncated
  }
}

TEST_F(BossThree, ASpreadFromRowTwentyOneLevelsOutAtSeventeenAndTwentyThree) {
  Begin(1);
  g.X = 21;
  for (int n = 1; n <= 6; ++n) g.Boss3();
  ASSERT_EQ(g.br, 2);
  // The shots start on row 20; after six passes the outer two are three rows away on either side
  // and have stopped climbing or falling.
  for (int f = 0; f < 6; ++f) g.ObjectPass();
  EXPECT_EQ(g.B[0].x, 17.0f);
  EXPECT_EQ(g.B[1].x, 23.0f);
  EXPECT_EQ(g.B[2].x, 20.0f);
  EXPECT_EQ(g.B[0].vx, 0.0f);
  EXPECT_EQ(g.B[1].vx, 0.0f);
}

TEST_F(BossThree, ATauntAppends168ObjectsAndItsMiddleRowSpellsTheSentence) {
  const char* sentences[5][8] = {{"我", "是", "最", "强", "的"},
                                 {"神", "级", "怪", "物", "之", "光"},
                                 {"颤", "抖", "吧", "无", "能", "的", "人", "类"},
                                 {"还", "不", "快", "跪", "倒", "在", "朕", "前"},
                                 {"看", "懂", "这", "句", "话", "的", "是", "猪"}};
  const int lengths[5] = {5, 6, 8, 8, 8};
  for (int s = 0; s < 5; ++s) {
    g.Restart();
    g.Bx3 = 10;
    g.X = 10;
    Begin(11);
    g.Bgo3[2] = s;
    int steps = 0;
    do {
      g.Boss3();
      // The objects must pass in every step, because the rows are read back from the console
      // afterwards.
      g.ObjectPass();
      ++steps;
      EXPECT_EQ(g.Bvx3, 0.0f);
    } while (g.Bwhat3 != 0);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(g.br + 1, 168) << s;
    // The letter row (row 9) reads the sentence from left to right, over and over.
    std::string want;
    // The sentence repeats from a glyph that depends on its index: for s = 0, 113 % 5 = 3, so it
    // begins with the fourth one.
    const int first = (100 * (s + 1) + 13) % (s == 0 ? 5 : s == 1 ? 6 : 8);
    for (int k = 0; k < 40; ++k) want += sentences[s][(first + k) % lengths[s]];
    std::string row = h.Line(9);
    row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
    // Each glyph takes three bytes in UTF-8, so this asks for at least twelve of them; a shorter
    // row would match too easily.
    ASSERT_GE(row.size(), 3u * 12) << s;
    EXPECT_NE(want.find(row), std::string::npos) << s << ": " << row;
    EXPECT_NE(h.Line(8).find("████"), std::string::npos);
    EXPECT_NE(h.Line(10).find("████"), std::string::npos);
  }
}

TEST_F(BossThree, ItNeverLeavesItsColumn) {
  g.Bblo = 1 << 30;
  for (int step = 0; step < 5000; ++step) {
    // The runner changes sides every 150 steps, which makes the boss track both up and down across
    // the ground line.
    g.X = step % 300 < 150 ? 18.0f : 22.0f;
    g.Boss3();
    if (step % 4 == 0) g.ObjectPass();
    ASSERT_EQ(g.By3, 20.0f);
  }
}

}  // namespace

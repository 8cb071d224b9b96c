// The rules of one frame, run on the headless console in the normal mode.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

struct FrameRules : ::testing::Test {
  testing_support::Headless h;
  game::Game& g = h.game();

  void SetUp() override {
    g.code = "hold on 3";
    g.Restart();
    ASSERT_TRUE(g.WaveStart());
  }
  // Sweeps the track: what the schedules made in one frame never reaches the
  // runner, so only the frame's own rules change the vitals.
  void EmptyTrack() {
    g.ClearStore();
    g.bl = 0;
    g.br = -1;
  }
  void Step() {
    EmptyTrack();
    g.Frame();
  }
};

TEST_F(FrameRules, RegenerationStopsAtExactlyTheMaximum) {
  Step();  // the wave starts at Blomax x 100; the first frame clamps it
  EXPECT_EQ(g.Blo, 100.0f);
  g.Blo = 99.0f;
  Step();
  EXPECT_NEAR(g.Blo, 99.15f, 1e-4f);
  for (int k = 0; k < 12; ++k) Step();
  EXPECT_EQ(g.Blo, 100.0f);
}

TEST_F(FrameRules, PoisonCostsAPointEveryTenthFrameAndTheClampStillRuns) {
  g.Blo = 150.0f;  // above the maximum: the status clamp cuts it even while poisoned
  g.Drug = 30;
  const std::map<int, float> want = {{1, 100.0f}, {9, 100.0f}, {10, 99.0f}, {19, 99.0f},
                                     {20, 98.0f}, {30, 97.0f}, {31, 97.15f}};
  for (int t = 1; t <= 31; ++t) {
    Step();
    if (auto it = want.find(t); it != want.end()) {
      EXPECT_NEAR(g.Blo, it->second, 1e-4f) << t;
    }
  }
  EXPECT_EQ(g.Drug, 0);
}

TEST_F(FrameRules, ExperienceTicks) {
  std::map<int, int> gains;
  for (int t = 1; t <= 101; ++t) {
    int before = g.Exp;
    Step();
    if (g.Exp != before) gains[t] = g.Exp - before;
  }
  const std::map<int, int> want = {{1, 2}, {21, 1}, {41, 1}, {51, 1}, {61, 1}, {81, 1}, {101, 2}};
  EXPECT_EQ(gains, want);
}

TEST_F(FrameRules, LevelUpShowsYellowUntilTheNextTwentiethFrame) {
  for (int t = 1; t <= 20; ++t) Step();
  g.Exp = 299;
  Step();  // frame 21 adds the 300th point
  EXPECT_EQ(g.Lv, 2);
  EXPECT_EQ(g.Exp, 0);
  EXPECT_EQ(g.Blomax, 105);
  EXPECT_EQ(g.Hui, 16.0f);
  EXPECT_EQ(g.Blo, 100.0f);  // no top-up; regeneration fills the new room
  EXPECT_EQ(h.Text(2, 2, 7), "级别: 2");
  EXPECT_EQ(h.Text(2, 18, 9), "经验: 0  ");
  for (int t = 22; t <= 40; ++t) {
    Step();
    EXPECT_EQ(h.Attr(2, 8), t < 40 ? 0x0E : 0x0F) << t;
  }
}

TEST_F(FrameRules, ExperienceBeyondTheThresholdIsLost) {
  struct Case {
    int exp;
    int want_exp, want_lv;
  } cases[] = {{298, 298, 1}, {300, 0, 2}, {350, 0, 2}, {100000, 0, 2}};
  for (const Case& c : cases) {
    SetUp();
    g.Exp = 0;
    g.Lv = 1;
    Step();  // frame 1
    g.Exp = c.exp;
    Step();  // frame 2 gives nothing of its own
    EXPECT_EQ(g.Exp, c.want_exp) << c.exp;
    EXPECT_EQ(g.Lv, c.want_lv) << c.exp;
  }
}

TEST_F(FrameRules, AnOrdinaryWaveEndsAfterFrame1400) {
  std::map<int, bool> help;  // the last help line, seen at the end of frame T
  h.backend.on_sleep = [&](int) {
    if (g.T == 300 || g.T == 301)
      help[g.T] = h.Line(10).find("空格可以暂停。") != std::string::npos;
    EmptyTrack();
  };
  g.FrameLoop();
  EXPECT_EQ(g.T, 1400);
  EXPECT_GT(g.Blo, 0.0f);
  EXPECT_EQ(help, (std::map<int, bool>{{300, true}, {301, false}}));
}

TEST_F(FrameRules, EachWaveSleepsItsOwnFrameTime) {
  const int want[8] = {55, 50, 35, 40, 25, 30, 20, 17};
  for (int win = 0; win <= 7; ++win) {
    g.Win = win;
    Step();
    EXPECT_EQ(h.backend.sleep_log().back(), want[win]) << win;
  }
}

TEST_F(FrameRules, ErasersFollowOnlyBossThreeAloneWhenItFalls) {
  struct Case {
    int boss, bblo;
    bool erasers;
  } cases[] = {{3, 0, true}, {3, 1, false}, {6, 0, false}};
  for (const Case& c : cases) {
    g.Win = c.boss == 6 ? 7 : 5;
    g.Boss = c.boss;
    g.Bblomax = 1500;
    g.Bblo = c.bblo;
    g.Bx3 = 12;
    g.By3 = 25;
    Step();
    int found = 0;
    for (int i = 0; i <= g.br; ++i) found += g.B[i].kind == 98;
    ASSERT_EQ(found, c.erasers ? 12 : 0) << c.boss << " " << c.bblo;
    if (!c.erasers) continue;
    // Four columns from By3, each with the rows Bx3 - 1, Bx3, Bx3 - 2; all
    // appended last, after everything else the frame made.
    const float rows[3] = {11, 12, 10};
    for (int k = 0; k < 12; ++k) {
      const game::Obj& o = g.B[g.br - 11 + k];
      EXPECT_EQ(o.kind, 98) << k;
      EXPECT_EQ(o.x, rows[k % 3]) << k;
      EXPECT_EQ(o.y, 25.0f + k / 3) << k;
      EXPECT_EQ(o.vy, 4.0f) << k;
      EXPECT_EQ(o.vx, 0.0f) << k;
      EXPECT_EQ(o.live, 1) << k;
      EXPECT_EQ(o.hit + o.age + o.mode + o.aux, 0) << k;
    }
  }
}

TEST(WaveEnd, EachKindOfWaveEndsByItsOwnTest) {
  struct Case {
    int win, t, bblo;
    float blo;
    bool goes_on;
  } cases[] = {
      {0, 1399, 500, 50.0f, true},  {0, 1400, 500, 50.0f, false},
      {2, 10, 0, 50.0f, true},  // the last boss's spent pool does not end an ordinary wave
      {3, 9000, 1, 50.0f, true},    {3, 9000, 0, 50.0f, false},
      {1, 1401, -40, 50.0f, false}, {7, 449, 2000, 50.0f, true},
      {7, 450, 2000, 50.0f, false}, {7, 12, 0, 50.0f, false},
      {7, 12, 2000, 0.0f, false},   {4, 12, 0, 0.01f, true},
      {4, 12, 0, -0.5f, false},
  };
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.Win = c.win;
    g.T = c.t;
    g.Bblo = c.bblo;
    g.Blo = c.blo;
    EXPECT_EQ(g.WaveGoesOn(), c.goes_on) << c.win << " " << c.t << " " << c.bblo << " " << c.blo;
  }
}

TEST_F(FrameRules, OnlyTheSpaceBarPauses) {
  Step();
  const size_t before = h.backend.sleep_log().size();
  h.backend.Type('x');
  Step();
  EXPECT_FALSE(h.backend.KeyWaiting());  // taken and dropped
  EXPECT_EQ(h.backend.sleep_log().size(), before + 1);

  h.backend.Type(' ');
  h.backend.Type('k');  // the key that ends the pause
  Step();
  EXPECT_FALSE(h.backend.KeyWaiting());
  ASSERT_EQ(h.backend.sleep_log().size(), before + 3);
  EXPECT_EQ(h.backend.sleep_log()[before + 1], 100);
  EXPECT_EQ(g.Sy, 0);
  EXPECT_EQ(h.Text(4, 2, 27), std::string(27, ' '));  // prompt erased in the same frame
}

}  // namespace

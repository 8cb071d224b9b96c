// The restart, the wave start with its random choices, and the outcomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

game::Game& Normal(Headless& h) {
  h.g->code = "hold on 3";
  return h.game();
}

TEST(Waves, PatternsAndBossesComeOnceEachOverARun) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    Headless h(seed);
    game::Game& g = Normal(h);
    for (int k = 0; k < 3; ++k) h.backend.Type('n');  // award screens of waves 2, 4, 6
    g.Restart();
    std::vector<int> patterns, bosses;
    for (int wave = 0; wave <= 7; ++wave) {
      ASSERT_EQ(g.Win, wave);
      ASSERT_TRUE(g.WaveStart());
      if (wave % 2 == 0)
        patterns.push_back(g.L);
      else
        bosses.push_back(g.Boss);
      if (wave < 7) {
        ASSERT_EQ(g.Outcome(), 1);
      }
    }
    std::sort(patterns.begin(), patterns.end());
    std::sort(bosses.begin(), bosses.end());
    EXPECT_EQ(patterns, (std::vector<int>{1, 2, 3, 4})) << seed;
    EXPECT_EQ(bosses, (std::vector<int>{1, 2, 3, 6})) << seed;
    EXPECT_EQ(g.Bl[3], 6);
    EXPECT_FALSE(h.backend.KeyWaiting()) << "one award screen per boss beaten";
  }
}

TEST(Waves, ALostBossWaveComesBackWithTheSameBossAndNoFlash) {
  Headless h;
  game::Game& g = Normal(h);
  std::vector<std::pair<int, uint8_t>> sleeps;  // (ms, current attribute)
  h.backend.on_sleep = [&](int ms) { sleeps.push_back({ms, h.console.screen().Attr()}); };
  g.Restart();
  g.Win = 2;
  g.T = 1400;
  ASSERT_EQ(g.Outcome(), 1);
  sleeps.clear();

  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Win, 3);
  EXPECT_EQ(g.T, 1400);  // the count goes on from the ordinary wave
  EXPECT_EQ(g.Bblo, 1000);
  EXPECT_EQ(g.Bblomax, 1000);
  const int boss = g.Boss;
  ASSERT_TRUE(boss >= 1 && boss <= 3);
  EXPECT_EQ(g.Bl[1], boss);
  EXPECT_EQ(g.Ding, boss == 2 ? 12.25f : 6.25f);
  EXPECT_EQ(sleeps, (std::vector<std::pair<int, uint8_t>>{{20, 0x4C}, {1000, 0x0F}}));

  // Runner and boss fall in the same frame: a loss.
  g.Bblo = -5;
  g.Blo = 0;
  g.Bx1 = 3;
  sleeps.clear();
  EXPECT_EQ(g.Outcome(), 0);
  EXPECT_EQ(g.D, 1);
  EXPECT_EQ(h.Line(15), std::string(22, ' ') + "GAME OVER...");

  g.Restart();
  sleeps.clear();
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Boss, boss);
  EXPECT_EQ(g.Bblo, 1000);
  EXPECT_EQ(g.T, 0);
  EXPECT_EQ(g.Bx1, 3.0f);  // the bosses stay where they were
  EXPECT_TRUE(sleeps.empty()) << "no intro flash on a retry";

  g.Bblo = 0;
  g.Blo = 40;
  EXPECT_EQ(g.Outcome(), 1);
  EXPECT_EQ(g.Win, 4);
  EXPECT_EQ(g.D, 0);
}

TEST(Waves, ARetriedOrdinaryWaveKeepsItsPatternAndSkipsTheAwardScreen) {
  Headless h;
  game::Game& g = Normal(h);
  g.Restart();
  g.Win = 2;
  h.backend.Type('n');
  ASSERT_TRUE(g.WaveStart());
  EXPECT_FALSE(h.backend.KeyWaiting());
  const int pattern = g.L;

  g.T = 700;
  g.Blo = -1;
  g.Ding = 28.25f;
  g.Bgo2[4] = 9;
  g.I[3][0] = 12;
  g.Upt = 7;
  ASSERT_EQ(g.Outcome(), 0);
  g.Restart();
  EXPECT_EQ(g.I[3][0], -1);
  EXPECT_EQ(g.br, -1);
  EXPECT_EQ(g.Upt, 0);
  ASSERT_TRUE(g.WaveStart());  // an award screen here would wait for a key that never comes
  EXPECT_EQ(g.L, pattern);
  EXPECT_EQ(g.T, 0);
  EXPECT_EQ(g.Ding, 6.25f);
  EXPECT_EQ(g.Bgo2[4], 0);
  EXPECT_EQ(g.Blo, 10000.0f);  // Blomax x 100 until the first frame's clamp
}

TEST(Waves, TheLastWaveRaisesTheMaximumOnlyWhenFirstEntered) {
  Headless h;
  game::Game& g = Normal(h);
  g.Restart();
  g.Win = 6;
  g.T = 1400;
  g.Blomax = 120;
  ASSERT_EQ(g.Outcome(), 1);
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Boss, 6);
  EXPECT_EQ(g.T, 0);  // unlike waves 1, 3 and 5, the clock of the last wave starts afresh
  EXPECT_EQ(g.Blomax, 220);
  EXPECT_EQ(g.Bblo, 2000);

  g.Blo = 0;
  ASSERT_EQ(g.Outcome(), 0);
  g.Restart();
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Blomax, 220);
  EXPECT_EQ(g.Bblo, 2000);
}

TEST(Waves, Outcomes) {
  struct Case {
    int win;
    float blo;
    int result;
    std::string banner;  // on line 15 from column 22
    uint8_t text_attr, screen_attr;
    std::vector<int> sleeps;
    int win_after, d_after;
  } cases[] = {
      {3, 0.0f, 0, "GAME OVER...", 0x0C, 0x7F, {1000, 2000}, 3, 2},
      {7, -3.0f, 0, "GAME OVER...", 0x0C, 0x7F, {1000, 2000}, 7, 2},
      {6, 5.0f, 1, "坚持30秒 !", 0x0C, 0x7F, {2000}, 7, 0},
      {7, 5.0f, 2, "YOU WIN !", 0x0E, 0x6E, {1000, 2000}, 7, 1},
      {0, 5.0f, 1, "", 0x07, 0x07, {1000}, 1, 0},
  };
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.Win = c.win;
    g.Blo = c.blo;
    g.D = 1;
    EXPECT_EQ(g.Outcome(), c.result) << c.banner;
    EXPECT_EQ(h.backend.sleep_log(), c.sleeps) << c.banner;
    EXPECT_EQ(g.Win, c.win_after) << c.banner;
    EXPECT_EQ(g.D, c.d_after) << c.banner;
    EXPECT_EQ(h.Attr(0, 0), c.screen_attr) << c.banner;
    if (c.banner.empty()) continue;
    EXPECT_EQ(h.Line(15), std::string(22, ' ') + c.banner);
    EXPECT_EQ(h.Attr(15, 22), c.text_attr) << c.banner;
    if (c.result != 0) {
      EXPECT_EQ(h.console.screen().CursorLine(), 30) << c.banner;
    }
  }
}

}  // namespace

// A boss wave's first attempt puts every boss back at its start place with
// no attack and no speed, whatever the last attempt left (here: places off
// the field); a retry keeps all of it (places on the field; see
// BossRetry.ABossThatWouldLeaveTheFieldStartsOver for the others). A speed
// kept from a cut-short lob once carried boss 2 off the field for a whole
// wave.
TEST(Waves, AFirstBossAttemptStopsTheBossesAndARetryKeepsThem) {
  struct Case {
    int win, d;
    bool reset;
  } cases[] = {{1, 0, true}, {3, 0, true}, {7, 0, true}, {3, 1, false}, {7, 2, false}};
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = Normal(h);
    g.Restart();
    g.Win = c.win;
    g.D = c.d;
    g.Boss = c.win == 7 ? 6 : 2;
    const std::vector<float> left = c.reset ? std::vector<float>{3, 57.5f, 30, -4, 5, 40}
                                            : std::vector<float>{12, 22, 27, 28.5f, 5, 20};
    g.Bx1 = left[0], g.By1 = left[1], g.Bx2 = left[2], g.By2 = left[3], g.Bx3 = left[4], g.By3 = left[5];
    g.Bvx1 = 0.5f, g.Bvy1 = -1.5f, g.Bvx2 = -0.5f, g.Bvy2 = -1.5f, g.Bvx3 = 1.2f, g.Bvy3 = 0.3f;
    g.Bwhat1 = 5, g.Bwhat2 = 6, g.Bwhat3 = 11;
    ASSERT_TRUE(g.WaveStart());
    const std::vector<float> speeds{g.Bvx1, g.Bvy1, g.Bvx2, g.Bvy2, g.Bvx3, g.Bvy3};
    const std::vector<float> places{g.Bx1, g.By1, g.Bx2, g.By2, g.Bx3, g.By3};
    const std::vector<int> attacks{g.Bwhat1, g.Bwhat2, g.Bwhat3};
    const std::string what = "wave " + std::to_string(c.win) + ", D " + std::to_string(c.d);
    if (c.reset) {
      EXPECT_EQ(speeds, std::vector<float>(6, 0.0f)) << what;
      EXPECT_EQ(places, (std::vector<float>{10, 20, 15, 20, 21, 20})) << what;
      EXPECT_EQ(attacks, std::vector<int>(3, 0)) << what;
    } else {
      EXPECT_EQ(speeds, (std::vector<float>{0.5f, -1.5f, -0.5f, -1.5f, 1.2f, 0.3f})) << what;
      EXPECT_EQ(places, left) << what;
      EXPECT_EQ(attacks, (std::vector<int>{5, 6, 11})) << what;
    }
  }
}

// The access code and the play modes it selects.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

void TypeAll(Headless& h, const std::string& keys) {
  for (unsigned char k : keys) h.backend.Type(k);
}

TEST(PlayModes, DefaultCodes) {
  struct Case {
    std::string code, keys;  // keys: the answers the mode asks for
    int blomax;
    float blo;
    int ren;
  } cases[] = {
      {"Bluntwater deck", "n", 666, 666.0f, 1},
      {"hold on 2", "n", 666, 666.0f, 1},
      {"Elk Rope at Sun", "", 999999999, 1000000000.0f, 3},
      {"hold on 1", "", 999999999, 1000000000.0f, 3},
      {"Pass us thermodynamic spectacles", "4\n2500\n", 2500, 2500.0f, 4},
      {"Frost bowls", "", 1, 1.0f, 1},
      {"hold on 4", "", 1, 1.0f, 1},
      {"Pelican mist", "", 100, 10000.0f, 1},
      {"hold on 3", "", 100, 10000.0f, 1},
  };
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.code = c.code;
    TypeAll(h, c.keys);
    g.Restart();
    ASSERT_TRUE(g.WaveStart()) << c.code;
    EXPECT_EQ(g.Blomax, c.blomax) << c.code;
    EXPECT_EQ(g.Blo, c.blo) << c.code;
    EXPECT_EQ(g.Ren, c.ren) << c.code;
    EXPECT_FALSE(h.backend.KeyWaiting()) << c.code;
  }
}

TEST(PlayModes, ACodeThatMatchesNoModeEndsTheRun) {
  for (std::string typed : {"hold on 3 ", "Hold on 3", ""}) {
    Headless h;
    h.backend.TypeLine(typed);
    EXPECT_EQ(h.g->Main([] { return 1u; }), game::RunEnd::WrongCode) << typed;
    EXPECT_EQ(h.Line(0), "密码错误");
    EXPECT_EQ(h.backend.sleeps(), 0) << "no frame is played";
  }
}

TEST(PlayModes, PracticeShowsTheAwardScreenAtEveryWaveStart) {
  Headless h;
  game::Game& g = h.game();
  g.code = "hold on 2";
  g.Restart();
  // Wave 0: the mode's screen; wave 1: again; wave 2: the wave's and the mode's.
  for (int screens : {1, 1, 2}) {
    TypeAll(h, std::string(screens, 'n'));
    ASSERT_TRUE(g.WaveStart());
    EXPECT_FALSE(h.backend.KeyWaiting()) << g.Win;
    EXPECT_EQ(g.Blomax, 666) << g.Win;
    g.Blomax = 676;  // two levels gained during the wave
    ASSERT_EQ(g.Outcome(), 1);
  }
}

TEST(PlayModes, CustomPromptsAndTheLargestMaximum) {
  Headless h;
  game::Game& g = h.game();
  g.code = "Pass us thermodynamic spectacles";
  TypeAll(h, "1\n2147483647\n");
  g.Restart();
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(h.Line(0), "天赋选择");
  EXPECT_EQ(h.Line(1), "1.不切换天赋 2.瞬跳 3.空之舞 4.三段跳 5.反重力跳跃");
  EXPECT_EQ(h.Line(2), "请输入:1");
  EXPECT_EQ(h.Line(3), "自定义生命值(大于999999999将变成负数):2147483647");
  EXPECT_EQ(g.Blomax, INT_MAX);
  EXPECT_EQ(g.Blo, 2147483648.0f);

  g.StatusStage();
  // Eleven characters reach column 18, where the death count then covers the last digit.
  EXPECT_EQ(h.Text(1, 2, 29), "血量: -214748364死亡次数: 0  ");

  // A level and the last wave's +100 both run past the 32-bit range.
  g.Exp = g.Expmax;
  g.StatusStage();
  EXPECT_EQ(g.Blomax, INT_MIN + 4);
  g.Win = 7;
  g.Blomax = INT_MAX;
  TypeAll(h, "1\n2147483647\n");
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Blomax, INT_MAX);
}

TEST(PlayModes, CustomEntriesThatFail) {
  // A failed entry stores 0 (text) or the nearest limit, and the input stays
  // failed: later prompts take nothing, and the maximum stays as it is, or 100
  // when it is 0 or less.
  struct Case {
    std::string keys;
    int ren1, blomax1;  // after the first wave start
    int ren2, blomax2;  // after the next one
  } cases[] = {
      {"abc\n", 0, 100, 0, 100},
      {"3\nxyz\n", 3, 0, 3, 100},
      {"3\n99999999999\n", 3, INT_MAX, 3, INT_MAX},
      {"-5\n", -5, 100, -5, 100},
  };
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.code = "Pass us thermodynamic spectacles";
    TypeAll(h, c.keys);
    h.backend.EndInputWhenExhausted(true);
    g.Restart();
    ASSERT_TRUE(g.WaveStart());
    EXPECT_EQ(g.Ren, c.ren1) << c.keys;
    EXPECT_EQ(g.Blomax, c.blomax1) << c.keys;
    g.Restart();
    ASSERT_TRUE(g.WaveStart());
    EXPECT_EQ(g.Ren, c.ren2) << c.keys;
    EXPECT_EQ(g.Blomax, c.blomax2) << c.keys;
    EXPECT_EQ(g.Blo, static_cast<float>(c.blomax2)) << c.keys;
  }
}

TEST(PlayModes, CustomTalentSixJumpsLikeTalentOne) {
  Headless h;
  game::Game& g = h.game();
  g.code = "Pass us thermodynamic spectacles";
  TypeAll(h, "6\n100\n");
  g.Restart();
  ASSERT_TRUE(g.WaveStart());
  ASSERT_EQ(g.Ren, 6);
  const float want_vx[] = {2.0f, 1.5f, 1.5f};  // two jumps, then a press that does nothing
  const int want_up[] = {1, 2, 2};
  for (int press = 0; press < 3; ++press) {
    h.backend.Hold(con::Key::Up);
    g.KeyUp();
    h.backend.Release(con::Key::Up);
    g.KeyLatches();
    EXPECT_EQ(g.Vx, want_vx[press]) << press;
    EXPECT_EQ(g.Up, want_up[press]) << press;
  }
  EXPECT_EQ(g.Ren, 6);
}

}  // namespace

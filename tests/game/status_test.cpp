// The status lines, the two bars and the talent award screen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

// Searching on from at + 1 lands inside the glyph's own UTF-8 bytes, but its later bytes can't
// start a match, so each block counts once.
int CountBlocks(const std::string& s) {
  int n = 0;
  for (size_t at = s.find("▄"); at != std::string::npos; at = s.find("▄", at + 1)) ++n;
  return n;
}

// The rows with a maximum of 100 fit blocks that begin at 1, 6, 11 and so on to 96: 95.9 stops
// short of 96 and gets 19, while 0.9 doesn't reach the first.
TEST(Bars, PlayerBarLengths) {
  struct Case {
    int blomax;
    float blo;
    int blocks;
    std::string number;
  } cases[] = {
      {100, 100.0f, 20, "100.0"}, {100, 95.9f, 19, "95.9"}, {100, 1.0f, 1, "1.0"},
      {100, 0.9f, 0, "0.9"},      {1, 1.0f, 1, "1.0"},      {999999999, 1e9f, 21, "1000000000.0"},
  };
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.Blomax = c.blomax;
    g.Blo = c.blo;
    g.Setpos(3, 0);
    g.PlayerBar();
    std::string want;
    for (int k = 0; k < c.blocks; ++k) want += "▄";
    EXPECT_EQ(h.Line(3), want + " " + c.number) << c.blomax << " " << c.blo;
    if (c.blocks > 0) {
      EXPECT_EQ(h.Attr(3, 0), 0x0B);
    }
    // Attr counts screen columns and a block is two wide, so 20 blocks and the blank put the
    // number at column 41.
    EXPECT_EQ(h.Attr(3, 2 * c.blocks + 1), 0x0F);  // the number is white
  }
}

// One block stands for 500 / 20 = 25 points and a part counts whole: 24 gives 1, 26 gives 2. Zero
// and below draw no block, yet the number keeps its sign.
TEST(Bars, BossBarLengths) {
  struct Case {
    int bblo;
    int blocks;
  } cases[] = {{500, 20}, {24, 1}, {26, 2}, {0, 0}, {-40, 0}};
  for (const Case& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.Bblomax = 500;
    g.Bblo = c.bblo;
    g.Setpos(4, 0);
    g.BossBar();
    std::string want;
    for (int k = 0; k < c.blocks; ++k) want += "▄";
    EXPECT_EQ(h.Line(4), want + " " + std::to_string(c.bblo));
    if (c.blocks > 0) {
      EXPECT_EQ(h.Attr(4, 0), 0x0C);
    }
  }
}

struct Status : ::testing::Test {
  // h must stay declared before g, whose initializer calls it.
  Headless h;
  game::Game& g = h.game();
};

// The hit points lose their fraction, 57.9 showing as 57. Text takes a width in columns, two per
// Chinese character: 4 + 2 + 2 + 2 = 10 for the first.
TEST_F(Status, OrdinaryWaveLines) {
  g.Blo = 57.9f;
  g.D = 2;
  g.Lv = 3;
  g.Exp = 45;
  g.StatusStage();
  EXPECT_EQ(h.Text(1, 2, 10), "血量: 57  ");
  EXPECT_EQ(h.Text(1, 18, 13), "死亡次数: 2  ");
  EXPECT_EQ(h.Text(2, 2, 7), "级别: 3");
  EXPECT_EQ(h.Text(2, 18, 10), "经验: 45  ");
  EXPECT_EQ(h.Line(3), "");

  g.Blo = 150.0f;  // above the maximum: clamped before it is shown
  g.StatusStage();
  EXPECT_EQ(g.Blo, 100.0f);
  EXPECT_EQ(h.Text(1, 2, 11), "血量: 100  ");
}

TEST_F(Status, BossWaveShowsBarsInsteadOfTheHitPointLine) {
  g.Win = 3;
  g.Boss = 2;
  g.Bblomax = 1000;
  g.Bblo = 1000;
  g.StatusStage();
  EXPECT_EQ(h.Text(1, 2, 16), std::string(16, ' '));
  EXPECT_EQ(h.Text(3, 2, 11), "血量     : ");
  EXPECT_EQ(CountBlocks(h.Line(3)), 20);
  EXPECT_EQ(h.Text(4, 2, 10), "怪物血量: ");
  EXPECT_EQ(CountBlocks(h.Line(4)), 20);
  EXPECT_NE(h.Line(4).find("▄ 1000"), std::string::npos);
}

TEST_F(Status, LastWaveClockAndBlink) {
  struct Case {
    // The clock is T / 15: 450 gives 30.0 s and 453 gives 30.2 s.
    int t;
    std::string clock;
    uint8_t bar, rest;
  } cases[] = {{450, "时间: 30.0 s  ", 0x0D, 0x0D}, {453, "时间: 30.2 s  ", 0x0B, 0x0F}};
  for (const Case& c : cases) {
    g.Win = 7;
    g.Boss = 6;
    g.T = c.t;
    g.Blo = 100.0f;
    g.StatusStage();
    EXPECT_EQ(h.Text(1, 18, 14), c.clock);
    EXPECT_EQ(h.Attr(1, 18), c.rest) << c.t;
    EXPECT_EQ(h.Attr(3, 13), c.bar) << c.t;        // first block after the 11-column label
    EXPECT_EQ(h.Attr(3, 13 + 41), c.rest) << c.t;  // the number after 20 blocks and a blank
    EXPECT_EQ(h.Line(4), "");                      // no boss bar with all three bosses
  }
}

// The award screen's offer and current talent, read while it waits for an answer.
struct Offer {
  std::string offered, current;
};
// With no key left the screen's wait throws, which leaves its text to be read. Keys queued
// beforehand are used up first, so the throw also shows that none of them was an answer.
Offer ShowAwardScreen(Headless& h) {
  EXPECT_THROW(h.g->TalentScreen(), con::InputExhausted);
  return {h.Line(12).substr(20), h.Line(14).substr(20)};
}

TEST(TalentScreen, NeverOffersTalentOneOrTheCurrentTalent) {
  const std::string names[] = {"", "小无敌", "瞬跳", "空之舞", "三段跳", "反重力跳跃"};
  for (int ren : {1, 2, 3, 4, 5, 6}) {
    // A fixed seed makes the 40 draws repeat on every run; between them they must turn up each
    // allowed talent at least once.
    Headless h(static_cast<uint32_t>(ren));
    h.g->Ren = ren;
    std::set<std::string> offers;
    for (int k = 0; k < 40; ++k) {
      Offer o = ShowAwardScreen(h);
      // Talent 6 has no entry in names, so the label must stand alone.
      offers.insert(o.offered);
      EXPECT_EQ(o.current, "当前天赋：" + (ren <= 5 ? names[ren] : std::string()));
    }
    std::set<std::string> want;
    for (int a = 2; a <= 5; ++a)
      if (a != ren) want.insert(names[a]);
    EXPECT_EQ(offers, want) << ren;
    EXPECT_EQ(h.g->Ren, ren);
  }
}

TEST(TalentScreen, OnlyLowerCaseAnswers) {
  {
    Headless h;
    h.backend.Type('Y');
    h.backend.Type('N');
    ShowAwardScreen(h);  // still waiting after both
    EXPECT_EQ(h.g->Ren, 1);
  }
  const std::string names[] = {"", "", "瞬跳", "空之舞", "三段跳", "反重力跳跃"};
  // This game only reveals what seed 7 offers; the next one accepts it.
  Headless first(7);
  const std::string offered = ShowAwardScreen(first).offered;
  Headless h(7);  // same seed, same offer
  h.backend.Type('Y');
  h.backend.Type('y');
  h.g->TalentScreen();
  // Stops the test before a Ren outside the table is used as an index below.
  ASSERT_TRUE(h.g->Ren >= 2 && h.g->Ren <= 5);
  EXPECT_EQ(names[h.g->Ren], offered);
  EXPECT_FALSE(h.backend.KeyWaiting());
  EXPECT_EQ(h.Line(12), "");  // the screen is cleared again
  EXPECT_EQ(h.Line(20), std::string(60, '='));
}

}  // namespace

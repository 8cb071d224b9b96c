// Pickups, orbs, banner cells and erasers on the track, and the item schedule
// that brings pickups and runs of orbs in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using game::Obj;
using testing_support::Headless;

// An empty store, no water drops, the runner at its start place (18, 6).
struct Track : Headless {
  Track() {
    g->ClearStore();
    for (auto& drop : g->I) drop[0] = drop[1] = -1;
  }
  int Put(Obj o) { return g->Add(o); }
  // A pickup as the item schedule makes it on `row`.
  int Pickup(int kind, int row, float vy = 1) {
    g->Guai(kind, row);
    g->B[g->br].vy = vy;
    return g->br;
  }
};

TEST(Pickups, AFirePickupBobsAroundItsRowBetweenRows7And28) {
  Track h;
  // Created on row 12: it first sinks, swinging on its bobbing speed.
  const int i = h.Pickup(-3, 12, 0);
  const float first[] = {13, 13.8f, 14.4f, 14.8f, 15};
  for (float row : first) {
    h.g->Map(1, i);
    EXPECT_NEAR(h.g->B[i].x, row, 1e-4);
  }
  float top = 99;
  for (int k = 0; k < 20; ++k) {
    h.g->Map(1, i);
    top = std::min(top, h.g->B[i].x);
  }
  EXPECT_LT(top, 12) << "it swings back up past its home row";

  // Near the edges of the field the swing is cut at rows 7 and 28.
  struct Edge {
    int home;
    float limit;
  };
  for (Edge e : {Edge{8, 7}, Edge{27, 28}}) {
    Track t;
    const int p = t.Pickup(-7, e.home, 0);
    float low = 99, high = -99;
    for (int k = 0; k < 60; ++k) {
      t.g->Map(1, p);
      low = std::min(low, t.g->B[p].x);
      high = std::max(high, t.g->B[p].x);
    }
    EXPECT_GE(low, 7) << e.home;
    EXPECT_LE(high, 28) << e.home;
    EXPECT_EQ(e.limit == 7 ? low : high, e.limit) << e.home;
  }
}

TEST(Pickups, DartsHealingAndNinjaPickupsKeepTheirRow) {
  for (int kind : {-2, -8, -9}) {
    Track h;
    const int i = h.Pickup(kind, 12);
    for (int k = 0; k < 10; ++k) h.g->Map(1, i);
    EXPECT_EQ(h.g->B[i].x, 12) << kind;
    EXPECT_EQ(h.g->B[i].y, 19) << kind;
  }
}

TEST(Pickups, LabelsColoursAndTheBlink) {
  struct Case {
    int kind, t;
    const char* label;
    uint8_t attr;
  };
  const Case cases[] = {
      {-2, 2, "﹝镖﹞", 0x0D}, {-3, 2, "﹝火﹞", 0x0C}, {-4, 2, "﹝水﹞", 0x0B},
      {-5, 2, "﹝风﹞", 0x0F}, {-6, 2, "﹝雷﹞", 0x09}, {-7, 2, "﹝磁﹞", 0x0E},
      {-8, 2, "﹝血﹞", 0x0A}, {-9, 2, "﹝忍﹞", 0x03}, {-3, 6, "﹝火﹞", 0x0C},
      // On frames 0 and 1 of every seven the wind blinks cyan, the rest white.
      {-3, 7, "﹝火﹞", 0x0F}, {-9, 8, "﹝忍﹞", 0x0F}, {-5, 14, "﹝风﹞", 0x0B},
      {-5, 15, "﹝风﹞", 0x0B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " T " << c.t);
    Track h;
    h.g->T = c.t;
    const int i = h.Pickup(c.kind, 10, 0);
    h.g->B[i].vx = 0;  // hold it on row 10, at column-cell 20
    h.g->B[i].y = 20;
    h.g->Map(1, i);
    EXPECT_EQ(h.Text(9, 40, 2), "︹");
    EXPECT_EQ(h.Text(10, 38, 6), c.label);
    EXPECT_EQ(h.Text(11, 40, 2), "︺");
    EXPECT_EQ(h.Attr(10, 38), c.attr);
    EXPECT_EQ(h.Attr(9, 40), c.attr);
  }
  // Orbs: yellow and grey, white on the blink frames.
  for (auto [kind, t, attr] : {std::tuple{-10, 2, 0x0E}, {-11, 2, 0x07}, {-10, 7, 0x0F}, {-11, 8, 0x0F}}) {
    Track h;
    h.g->T = t;
    h.g->Guai(kind, 10);
    h.g->Map(1, h.g->br);
    EXPECT_EQ(h.Text(10, 56, 2), "◆") << kind;
    EXPECT_EQ(h.Attr(10, 56), attr) << kind << " T " << t;
  }
}

// Object passes until the orb at `i` is gone (at most `limit`); returns how
// many. A collected orb alone in the store is wound back with it at once.
int PassesUntilGone(game::Game& g, int i, int limit) {
  for (int n = 1; n <= limit; ++n) {
    g.ObjectPass();
    if (!g.B[i].live) return n;
  }
  return limit + 1;
}

TEST(Orbs, TheMagnetBringsAnOrbToTheRunnerByItsNinthFrame) {
  struct Case {
    int kind, row;
    float runner_row;
  };
  for (Case c : {Case{-10, 10, 18}, {-11, 10, 18}, {-10, 27, 18}, {-10, 8, 22}, {-11, 23, 22}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " row " << c.row);
    Track h;
    game::Game& g = h.game();
    g.X = c.runner_row;
    g.Down = c.runner_row == 22 ? 1 : 0;
    g.Magne = 300;
    g.Guai(c.kind, c.row);
    const int i = g.br;
    const int exp = g.Exp;
    const int frames = PassesUntilGone(g, i, 9);
    EXPECT_LE(frames, 9);
    EXPECT_EQ(g.Exp - exp, c.kind == -10 ? 2 : 1);
  }
}

TEST(Orbs, ThePullOfTheNinthFrameLandsOnTheRunner) {
  Track h;
  game::Game& g = h.game();
  g.Magne = 300;
  // Eight frames pulled already, a long way off: the last pull covers it all.
  const int i = g.Add(Obj{.x = 8, .y = 27, .vy = 1, .kind = -10, .mode = 8, .live = 1});
  g.Map(3, i);  // the step without contact
  EXPECT_EQ(g.B[i].mode, 9);
  EXPECT_EQ(g.B[i].x, 18);
  EXPECT_EQ(g.B[i].y, 5);  // on the runner, then one cell left
  g.B[i].mode = 8;
  g.B[i].x = 8;
  g.B[i].y = 27;
  const int exp = g.Exp;
  g.Map(1, i);
  EXPECT_EQ(g.B[i].live, 0) << "and the contact of the same step collects it";
  EXPECT_EQ(g.Exp - exp, 2);
}

TEST(Orbs, AMagnetThatEndsEarlyLeavesTheOrbWithItsCount) {
  Track h;
  game::Game& g = h.game();
  g.Magne = 300;
  g.Guai(-10, 10);
  const int i = g.br;
  for (int k = 0; k < 4; ++k) g.ObjectPass();
  g.Magne = 0;
  const float x = g.B[i].x, y = g.B[i].y;
  g.ObjectPass();
  g.ObjectPass();
  EXPECT_EQ(g.B[i].live, 1);
  EXPECT_EQ(g.B[i].mode, 4);
  EXPECT_EQ(g.B[i].x, x);
  EXPECT_EQ(g.B[i].y, y - 2);  // only its own drift left
  // The next magnet picks up the count: five more pulls at the most.
  g.Magne = 300;
  EXPECT_LE(PassesUntilGone(g, i, 5), 5);
}

TEST(Banner, GlyphsByCode) {
  struct Case {
    int code;
    const char* glyph;
  };
  for (Case c : {Case{99, "█"}, {113, "强"}, {213, "物"}, {316, "能"}, {400, "还"}, {599, "猪"},
                 {600, "xx"}}) {
    Track h;
    h.g->Setpos(10, 10);
    h.g->Put("xxxx");
    h.Put(Obj{.x = 10, .y = 14, .vy = 4, .kind = c.code, .live = 1});
    h.g->Map(1, 0);
    EXPECT_EQ(h.Text(10, 20, 2), c.glyph) << c.code;
    EXPECT_EQ(h.g->B[0].y, 10) << c.code;
    if (c.code <= 599) {
      EXPECT_EQ(h.Attr(10, 20), 0x0E) << c.code;
    }
  }
}

TEST(Banner, ACellAtTheLeftEdgeDiesLeavingItsImageForTheEraser) {
  Track h;
  game::Game& g = h.game();
  h.Put(Obj{.x = 10, .y = 5, .vy = 4, .kind = 113, .live = 1});
  h.Put(Obj{.x = 10, .y = 9, .vy = 4, .kind = 98, .live = 1});
  g.ObjectPass();  // the cell moves to 1; the eraser to 5
  EXPECT_EQ(h.Text(10, 2, 2), "强");
  EXPECT_EQ(g.B[0].live, 1);
  g.ObjectPass();  // the cell dies without erasing; the eraser reaches 1
  EXPECT_EQ(g.B[0].live, 0);
  EXPECT_EQ(g.B[1].live, 0);
  EXPECT_EQ(h.Line(10), "");  // the eraser blanked the image and died there
  EXPECT_EQ(g.B[0].y, 1);
  EXPECT_EQ(g.B[1].y, 1);
}

TEST(Banner, ErasersMendTheGroundLineOnlyOnRow20) {
  for (float row : {20.0f, 21.0f, 20.2f}) {
    Track h;
    h.g->Setpos(row, 0);
    h.g->Put(std::string(60, 'x'));
    h.Put(Obj{.x = row, .y = 14, .vy = 4, .kind = 98, .live = 1});
    h.g->Map(1, 0);
    const int line = row == 21 ? 21 : 20;
    EXPECT_EQ(h.Text(line, 20, 2), row == 20 ? "==" : "  ") << row;
    EXPECT_EQ(h.Text(line, 18, 2), "xx") << row;
  }
}

// ----- The item schedule -----

// A game whose schedule holds the roll `roll` for row `row`.
struct Schedule : Track {
  Schedule(int roll, int row = 12) {
    g->Gd[1] = roll;
    g->Gd[3] = row;
  }
  // Kinds appended by one frame's schedule.
  std::vector<int> Frame() {
    const int before = g->br;
    g->RandGood();
    std::vector<int> kinds;
    for (int i = before + 1; i <= g->br; ++i) kinds.push_back(g->B[i].kind);
    return kinds;
  }
  bool Cleared() const { return std::all_of(std::begin(g->Gd), std::end(g->Gd), [](int v) { return v == 0; }); }
};

TEST(ItemSchedule, EachRollCreatesItsPickupOnItsRow) {
  struct Case {
    int roll, boss;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {1, 0, {-3}},  {2, 0, {-4}},   {3, 0, {-5}},   {4, 0, {-6}},  {5, 0, {-7}},
      {20, 0, {-8}}, {26, 0, {-8}},  {30, 0, {-9}},  {36, 0, {-9}}, {475, 1, {-2}},
      {450, 6, {-2}}, {500, 3, {-2}}, {475, 0, {}},  {6, 0, {}},    {19, 0, {}},
      {27, 0, {}},   {37, 0, {}},    {100, 0, {}},   {1000, 0, {}}, {449, 2, {}},
      {501, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "roll " << c.roll << " boss " << c.boss);
    Schedule h(c.roll);
    h.g->Boss = c.boss;
    EXPECT_EQ(h.Frame(), c.kinds);
    EXPECT_TRUE(h.Cleared() || (c.kinds.empty() && h.g->Gd[1] == 0));
    EXPECT_EQ(h.g->Gd[1], 0);
    if (!c.kinds.empty()) {
      const Obj& o = h.g->B[h.g->br];
      EXPECT_EQ(o.x, 12);
      EXPECT_EQ(o.y, 29);
      EXPECT_EQ(o.hit, 12);
      EXPECT_TRUE(h.Cleared());
    }
    // The frame after rolls again, and creates nothing.
    EXPECT_EQ(h.Frame(), std::vector<int>{});
    EXPECT_GE(h.g->Gd[1], 1);
    EXPECT_LE(h.g->Gd[1], 1000);
    EXPECT_GE(h.g->Gd[3], 8);
    EXPECT_LE(h.g->Gd[3], 23);
  }
}

TEST(ItemSchedule, ARunOfOrbsComesEveryOtherFrameThenTheNextRoll) {
  for (auto [roll, kind] : {std::pair{40, -10}, {69, -10}, {70, -11}, {99, -11}}) {
    Schedule h(roll, 15);
    // Frames N+1 ... N+10 after the roll was drawn in frame N.
    for (int n = 1; n <= 9; ++n) {
      const std::vector<int> want = n % 2 ? std::vector<int>{kind} : std::vector<int>{};
      EXPECT_EQ(h.Frame(), want) << roll << " frame N+" << n;
      if (n % 2) {
        EXPECT_EQ(h.g->B[h.g->br].x, 15);
      }
    }
    EXPECT_TRUE(h.Cleared());
    EXPECT_EQ(h.Frame(), std::vector<int>{});
    EXPECT_NE(h.g->Gd[1], 0) << "the next roll comes in frame N+10";
  }
}

TEST(ItemSchedule, TheLastWaveCreatesNothingButStillThrowsDarts) {
  Schedule h(0);
  h.g->Win = 7;
  h.g->Boss = 6;
  h.g->Biao = 5;
  int darts = 0;
  for (int k = 0; k < 400; ++k) {
    for (int kind : h.Frame()) {
      EXPECT_EQ(kind, -1);
      darts += 1;
    }
    if (h.g->Gd[1] != 0) {
      EXPECT_EQ(h.g->Gd[1], 10086);
    }
  }
  EXPECT_EQ(darts, 5);
  EXPECT_EQ(h.g->Biao, 0);
}

TEST(ItemSchedule, ARunOfOrbsCutOffByTheEndOfAWaveGoesOnInTheNext) {
  Schedule h(70, 9);
  game::Game& g = h.game();
  g.code = "hold on 3";
  for (int k = 0; k < 4; ++k) h.Frame();  // two orbs out, the third next
  EXPECT_EQ(g.Outcome(), 1);  // wave 0 won
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Gd[2], 4);
  EXPECT_EQ(h.Frame(), std::vector<int>{-11});
  // A loss does not reset the schedule either.
  g.Restart();
  EXPECT_EQ(g.Gd[2], 5);
  h.Frame();
  EXPECT_EQ(h.Frame(), std::vector<int>{-11});
  EXPECT_EQ(g.B[g.br].x, 9);
}

}  // namespace

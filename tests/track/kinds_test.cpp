// The object kinds of the ordinary waves: their steps on screen and their
// rules in the object pass.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"
#include "track/seeds.h"

namespace {

using game::Obj;
using testing_support::Headless;
using track_test::FindSeed;

std::string Sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// A game with an empty store, no water drops and the runner standing at its
// start place (18, 6), away from the objects under test.
struct Track : Headless {
  explicit Track(uint32_t seed = 1) : Headless(seed) {
    g->ClearStore();
    for (auto& drop : g->I) drop[0] = drop[1] = -1;
    g->Ren = 2;
  }
  Obj& Put(Obj o) { return g->B[g->Add(o)]; }
  void Passes(int n) {
    for (int k = 0; k < n; ++k) g->ObjectPass();
  }
};

TEST(Kinds, StepDrawsTheImageAndTheDeadStepErasesIt) {
  struct Case {
    int kind, mode;
    std::string above, middle, below;
    uint8_t attr;  // of the middle row's first drawn cell
  };
  const std::string dot = Sp(30);
  const Case cases[] = {
      {1, 0, "", dot + "●", "", 0x08},
      {1, 2, "", dot + "●", "", 0x0C},
      {2, 0, dot + "↑", Sp(28) + "←┼ →", dot + "↓", 0x0E},
      {2, 1, Sp(28) + "↖  ↗", dot + "╳", Sp(28) + "↙  ↘", 0x0E},
      {3, 0, "", dot + "◎", "", 0x0C},
      {5, 1, "", dot + "◎", "", 0x0E},
      {4, 0, "", Sp(14) + "═════════", "", 0x09},
      {6, 1, dot + "︹", Sp(28) + "〔●〕", dot + "︺", 0x0B},
      {6, 2, dot + "︹", Sp(28) + "﹝○﹞", dot + "︺", 0x09},
      {9, 1, dot + "︹", Sp(28) + "〔●〕", dot + "︺", 0x0C},
      {9, 3, dot + "︹", Sp(28) + "〔●〕", dot + "︺", 0x04},
      {8, 0, dot + "︹", Sp(28) + "﹝○﹞", dot + "︺", 0x0E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
    Track h;
    h.Put(Obj{.x = 10, .y = 15, .kind = c.kind, .mode = c.mode, .live = 1});
    h.g->Map(1, 0);
    EXPECT_EQ(h.Line(9), c.above);
    EXPECT_EQ(h.Line(10), c.middle);
    EXPECT_EQ(h.Line(11), c.below);
    const size_t first = c.middle.find_first_not_of(' ');
    EXPECT_EQ(h.Attr(10, static_cast<int>(first)), c.attr);

    h.g->B[0].live = 0;
    h.g->Map(1, 0);
    for (int line : {9, 10, 11}) EXPECT_EQ(h.Line(line), "") << "line " << line;
  }
}

TEST(Kinds, ChargerComesInWaitsStepsBackAndCharges) {
  Track h;
  h.g->Guai(0, 10);
  struct Point {
    int age;
    float y;
    int mode;
  };
  const Point timeline[] = {{1, 28, 0},    {3, 26, 0},    {4, 25, 1},  {29, 25, 1},
                            {30, 26.5, 2}, {35, 26.5, 3}, {36, 25, 3}, {37, 23.5, 3}};
  int age = 0;
  for (const Point& p : timeline) {
    h.Passes(p.age - age);
    age = p.age;
    const Obj& c = h.g->B[0];
    ASSERT_EQ(c.age, p.age);
    EXPECT_EQ(c.y, p.y) << "age " << p.age;
    EXPECT_EQ(c.mode, p.mode) << "age " << p.age;
  }
}

TEST(Kinds, GunnersStopBlinkAndFireABeamThatSweepsTheRow) {
  struct Case {
    int what;
    float stop;
  };
  for (Case c : {Case{2, 20}, Case{3, 21}}) {
    SCOPED_TRACE(testing::Message() << "Guai " << c.what);
    Track h;
    game::Game& g = *h.g;
    g.X = 12;  // on the gunner's row: the aiming gunner has nowhere to go
    g.Guai(c.what, 12);
    h.Passes(10);
    EXPECT_EQ(g.B[0].y, c.stop);
    EXPECT_EQ(g.B[0].vy, 0);
    h.Passes(20);
    EXPECT_EQ(g.B[0].mode, 0);
    // The warning blink: the colour changes on every even age from 32.
    for (int mode : {0, 1, 1, 0}) {
      h.Passes(1);
      EXPECT_EQ(g.B[0].mode, mode) << "age " << g.B[0].age;
    }
    h.Passes(44 - g.B[0].age);
    EXPECT_EQ(g.B[0].y, c.stop);
    EXPECT_EQ(g.B[0].x, 12);

    h.Passes(1);  // age 45: the gunner gives way to its beam
    EXPECT_EQ(g.B[0].live, 0);
    ASSERT_EQ(g.br, 1);
    EXPECT_EQ(g.B[1].kind, 4);
    EXPECT_EQ(g.B[1].y, 29);
    EXPECT_EQ(h.Text(12, 42, 18), "═════════");

    h.Passes(1);
    EXPECT_EQ(h.Text(12, 36, 18), "═════════");
    EXPECT_EQ(h.Text(12, 54, 6), Sp(6));
    // Heads at 26, 23, ... 2; the next one would be off the field.
    h.Passes(8);
    EXPECT_EQ(g.B[1].live, 1);
    EXPECT_EQ(g.B[1].y, 2);
    h.Passes(1);
    EXPECT_EQ(g.br, -1);
    EXPECT_EQ(h.Line(12), "");
  }
}

TEST(Kinds, AimingGunnerFollowsTheRunnersRowUntilItFires) {
  struct Case {
    const char* what;
    int row;
    float X, at_31, beam;
  };
  const Case cases[] = {
      // 30 frames down at 0.2 rows, then it holds its row.
      {"above the runner: down only until age 30", 10, 18, 16, 16},
      // 44 frames up at 0.2 rows, still short of the runner when it fires.
      {"below the runner: up until it fires", 25, 12, 19, 16.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track h;
    game::Game& g = *h.g;
    g.X = c.X;
    g.Guai(3, c.row);
    h.Passes(31);
    EXPECT_NEAR(g.B[0].x, c.at_31, 1e-4);
    h.Passes(14);
    ASSERT_EQ(g.B[1].kind, 4);
    EXPECT_NEAR(g.B[1].x, c.beam, 1e-4);
  }
}

TEST(Kinds, SplitterBurstsIntoFourChildrenAndRedrawsTwoHalves) {
  // Draws modulo 41: 30 and 10 give a = 0.75, b = 0.25. A first pair of 20
  // and 20 (a = b = 0.5) is not fast enough and is drawn again.
  auto fast = [](con::Rng& r) { return r.Next() % 41 == 30 && r.Next() % 41 == 10; };
  auto slow_then_fast = [&](con::Rng& r) {
    return r.Next() % 41 == 20 && r.Next() % 41 == 20 && fast(r);
  };
  for (uint32_t seed : {FindSeed(fast), FindSeed(slow_then_fast)}) {
    Track h(seed);
    game::Game& g = *h.g;
    h.Put(Obj{.x = 15, .y = 15, .kind = 9, .age = 6, .live = 1});
    h.Passes(1);
    EXPECT_EQ(g.B[0].live, 0);
    ASSERT_EQ(g.br, 4);
    const float speeds[4][2] = {{-0.75f, -0.25f}, {-0.25f, 0.75f}, {0.75f, 0.25f}, {0.25f, -0.75f}};
    for (int k = 0; k < 4; ++k) {
      const Obj& child = g.B[1 + k];
      EXPECT_EQ(child.kind, 9);
      EXPECT_EQ(child.vx, speeds[k][0]) << "child " << k;
      EXPECT_EQ(child.vy, speeds[k][1]) << "child " << k;
      EXPECT_EQ(child.age, 12);  // stepped in the pass that made it
      EXPECT_EQ(child.live, 1);
    }
  }
}

TEST(Kinds, SlowDrifterExpiresAndEndsThePassForTheFrame) {
  struct Case {
    float vy;
    bool expires;
  };
  for (Case c : {Case{0.2f, true}, Case{0.8f, false}}) {
    SCOPED_TRACE(testing::Message() << "vy " << c.vy);
    Track h;
    game::Game& g = *h.g;
    h.Put(Obj{.x = 15, .y = 25, .vx = 0.1f, .vy = c.vy, .kind = 6, .age = 49, .live = 1});
    h.Put(Obj{.x = 10, .y = 25, .kind = 1, .age = 5, .mode = 1, .live = 1});
    h.Passes(1);
    EXPECT_EQ(g.B[0].live, c.expires ? 0 : 1);
    EXPECT_EQ(g.bl, c.expires ? 1 : 0);
    EXPECT_EQ(g.B[1].age, c.expires ? 5 : 6);  // the charger after it waits a frame
    if (c.expires) {
      EXPECT_EQ(h.Line(14), "");
      EXPECT_EQ(h.Line(15), "");
    }
    h.Passes(1);
    EXPECT_EQ(g.B[1].age, c.expires ? 6 : 7);
  }
}

TEST(Kinds, HomerSteersTowardsTheRunnerUntilAge25UpToAboutOnePointTwo) {
  struct Case {
    int age_before;
    float speed, after;  // towards the runner, on each axis
  };
  // It gains 0.2 while below 1.2, so the top speed is about 1.2 (here 1.3).
  const Case cases[] = {{0, 0, 0.2f}, {23, 0, 0.2f}, {24, 0, 0}, {0, 1.1f, 1.3f}, {0, 1.3f, 1.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age_before + 1 << " speed " << c.speed);
    Track h;
    // Above and to the right of the runner at (18, 6).
    h.Put(Obj{.x = 10,
              .y = 20,
              .vx = -c.speed,
              .vy = c.speed,
              .kind = 8,
              .age = c.age_before,
              .live = 1});
    h.Passes(1);
    EXPECT_NEAR(h.g->B[0].vx, -c.after, 1e-6);
    EXPECT_NEAR(h.g->B[0].vy, c.after, 1e-6);
  }
}

TEST(Kinds, ObjectAboutToLeaveTheFieldIsRetiredBeforeItIsDrawn) {
  const Obj cases[] = {
      {.x = 6, .y = 15, .vx = 1, .kind = 6},          // up to row 5
      {.x = 29, .y = 15, .vx = -1, .kind = 6},        // down to row 30
      {.x = 12, .y = 1, .vy = 1, .kind = 3},          // left to column-cell 0
      {.x = 12, .y = 29.5f, .vy = -0.5f, .kind = 2},  // right to column-cell 30
      {.x = 5.5f, .y = 15, .vx = 0.5f, .kind = 1},    // up to row 5 exactly
  };
  for (const Obj& o : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << o.kind << " at " << o.x << ", " << o.y);
    Track h;
    h.Put(o);
    h.Passes(1);
    EXPECT_EQ(h.g->B[0].live, 0);
    for (int line = 0; line < con::kLines; ++line) EXPECT_EQ(h.Line(line), "") << "line " << line;
  }
}

TEST(Kinds, DeadChargerBlanksItsLastPlaceEveryFrameUntilTheFrontPassesIt) {
  Track h;
  game::Game& g = *h.g;
  h.Put(Obj{.x = 10, .y = 25, .kind = 1, .age = 5, .mode = 1, .live = 1});
  h.Put(Obj{.x = 12, .y = 15, .kind = 1});
  h.Put(Obj{.x = 20, .y = 15, .kind = 1});
  g.B[1].live = g.B[2].live = 0;
  for (int frame = 0; frame < 2; ++frame) {
    for (int line : {12, 20}) {
      g.Setpos(static_cast<float>(line), 14);
      g.Put("xxxxxxxx");
    }
    h.Passes(1);
    EXPECT_EQ(h.Text(12, 28, 8), Sp(6) + "xx");
    EXPECT_EQ(h.Text(20, 28, 8), "======xx");
  }
  EXPECT_EQ(g.bl, 0);
}

TEST(Kinds, ChargerThatStrikesIsSteppedTwiceInThatFrame) {
  struct Case {
    float y, vy, after;
  };
  // Runner at (18, 6); the charger strikes on arriving at 6.5, then the step
  // without contact moves it once more.
  for (Case c : {Case{7.5f, 1, 5.5f}, Case{6.5f, 0, 6.5f}}) {
    SCOPED_TRACE(testing::Message() << "vy " << c.vy);
    Track h;
    game::Game& g = *h.g;
    h.Put(Obj{.x = 18, .y = c.y, .vy = c.vy, .kind = 1, .age = 5, .mode = 1, .live = 1});
    h.Passes(1);
    EXPECT_EQ(g.B[0].y, c.after);
    EXPECT_EQ(g.Blo, 85);
    EXPECT_EQ(g.B[0].aux, 1);
    EXPECT_EQ(g.B[0].live, 1);
    EXPECT_EQ(h.Text(18, static_cast<int>(2 * c.after), 2), "●");
  }
}

}  // namespace

namespace {

TEST(Pass, WaterDropsStrikeAnythingInTheirBandToTheirLeft) {
  struct Case {
    const char* what;
    Obj o;
    bool hit;
    bool by_drop = hit;  // else by a free slot, (-1, -1), which goes first
  };
  const Case cases[] = {
      {"a row below, two cells right", {.x = 16, .y = 12, .kind = 1}, true},
      {"far to the left", {.x = 14.5f, .y = 3, .kind = 3}, true},
      {"two rows away", {.x = 17, .y = 10, .kind = 1}, false},
      {"two and a half cells right", {.x = 15, .y = 12.5f, .kind = 1}, false},
      {"an orb is not a target", {.x = 16, .y = 12, .kind = -10}, false},
      // A banner cell is never retired at the edge: in the top corner the
      // free slots' (-1, -1) strikes it, before the drop of slot 3 can.
      {"a banner cell in the top corner", {.x = 0, .y = 1, .kind = 99}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track h;
    game::Game& g = *h.g;
    g.I[3][0] = 15;
    g.I[3][1] = 10;
    g.Setpos(15, 10);
    g.Put("■");
    Obj o = c.o;
    o.mode = 1;  // a waiting charger stays put
    o.live = 1;
    h.Put(o);
    h.Passes(1);
    EXPECT_EQ(g.B[0].live, c.hit ? 0 : 1);
    EXPECT_EQ(g.Exp, c.hit ? 2 : 0);
    EXPECT_EQ(g.I[3][0], c.by_drop ? -1 : 15);
    EXPECT_EQ(h.Text(15, 20, 2), c.by_drop ? "  " : "■");
  }
}

TEST(Pass, TargetSearchKeepsTheNearestAheadAndTheNearestOther) {
  Track h;
  game::Game& g = *h.g;
  // The runner stands at (18, 6).
  h.Put(Obj{.x = 10, .y = 9, .kind = 1, .mode = 1, .live = 1});             // 64 + 9
  h.Put(Obj{.x = 20, .y = 11, .kind = 3, .live = 1});                       // ahead: 4 + 25
  h.Put(Obj{.x = 18, .y = 10, .kind = 1, .hit = 1, .mode = 1, .live = 1});  // already aimed at
  h.Put(Obj{.x = 18, .y = 9, .vy = 1, .kind = -10, .live = 1});             // an orb
  h.Put(Obj{.x = 22, .y = 7, .kind = 1, .mode = 1, .live = 1});             // 4 rows off: 16 + 1
  h.Passes(1);
  EXPECT_EQ(g.Dis, 29);
  EXPECT_EQ(g.Disb, 1);
  EXPECT_EQ(g.Dis1, 17);
  EXPECT_EQ(g.Disb1, 4);
}

}  // namespace

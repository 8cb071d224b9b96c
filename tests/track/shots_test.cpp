// Boss shots: the bounce, the wall bounce, the roll, the bolts' stop row and
// steering, their images, and a dead bolt left unjudged.
#include <gtest/gtest.h>

#include "console/console.h"
#include "support/fixture.h"

namespace {

using testing_support::Headless;

// Steps single boss shots pass by pass and compares their place, speed and image with worked
// values. SetUp restarts the game and puts the runner at (18, 6) with Blo at 100; a test then adds
// one record and follows it as B[0]. Speeds are subtracted from the place, so a positive vx moves
// up and a positive vy moves left.
struct Shots : ::testing::Test {
  Headless h;
  // Must stay below h, since members are initialised in the order they are declared.
  game::Game& g = h.game();
  void SetUp() override {
    g.Restart();
    g.X = 18;
    g.Y = 6;
    g.Blo = 100;
  }
};

TEST_F(Shots, ABouncerReachingRowTwentySixBouncesOnRowTwentyFive) {
  g.Add(game::Obj{.x = 24, .y = 20, .vx = -2, .vy = 1, .kind = 10, .live = 1});
  g.ObjectPass();
  // The move uses the old speed: 24 + 2 reaches row 26, and the shot is put back on 25.
  EXPECT_EQ(g.B[0].x, 25.0f);
  EXPECT_EQ(g.B[0].y, 19.0f);
  // The fall sped up by gravity first (-2.35), then turned and cut to 0.8 times.
  EXPECT_FLOAT_EQ(g.B[0].vx, 1.88f);
  g.ObjectPass();
  // Again the move comes before gravity: 25 - 1.88 = 23.12.
  EXPECT_FLOAT_EQ(g.B[0].x, 23.12f);
}

TEST_F(Shots, AWallBouncerTurnsAtTheLeftEdge) {
  g.Add(game::Obj{.x = 12, .y = 1.5f, .vx = 0, .vy = 1, .kind = 11, .live = 1});
  g.ObjectPass();
  // The step would end at 0.5, so the shot is set on 1 and its speed reversed.
  EXPECT_EQ(g.B[0].y, 1.0f);
  EXPECT_EQ(g.B[0].vy, -1.0f);
  g.ObjectPass();
  EXPECT_EQ(g.B[0].y, 2.0f);
}

TEST_F(Shots, ARollerFromColumnCellPointSevenRollsRightFasterAndFaster) {
  g.Add(game::Obj{.x = 12, .y = 1.7f, .vx = 0, .vy = 1, .kind = 12, .live = 1});
  g.ObjectPass();
  EXPECT_EQ(g.B[0].y, 1.0f);
  EXPECT_EQ(g.B[0].vx, 0.0f);
  EXPECT_EQ(g.B[0].mode, 1);
  const float x = g.B[0].x;
  const float speeds[3] = {-0.7f, -0.9f, -1.1f};
  // Each pass moves by the speed it finds and then adds 0.2: 1.5 + 0.7 = 2.2, then 2.2 + 0.9 =
  // 3.1.
  const float cols[3] = {1.5f, 2.2f, 3.1f};
  for (int k = 0; k < 3; ++k) {
    g.ObjectPass();
    EXPECT_FLOAT_EQ(g.B[0].vy, speeds[k]) << k;
    EXPECT_FLOAT_EQ(g.B[0].y, cols[k]) << k;
    EXPECT_EQ(g.B[0].x, x) << "a roller no longer falls";
  }
}

TEST_F(Shots, BoltThirteenFromRowTwentyOneStopsAtItsRowAndFliesLeft) {
  g.X = 10;
  // For this bolt mode holds the row to stop at, 18; it is back at 0 once the bolt has levelled
  // out.
  g.Add(game::Obj{.x = 21, .y = 19, .vx = 1, .vy = 1, .kind = 13, .mode = 18, .live = 1});
  const float rows[5] = {20, 19, 18, 18, 18};
  for (int k = 0; k < 5; ++k) {
    g.ObjectPass();
    EXPECT_EQ(g.B[0].x, rows[k]) << k;
    EXPECT_EQ(g.B[0].y, 18.0f - static_cast<float>(k)) << k;
  }
  EXPECT_EQ(g.B[0].mode, 0);
}

TEST_F(Shots, TheSteeringBoltTurnsTowardsTheRunnersRow) {
  g.X = 22;
  g.Add(game::Obj{.x = 12, .y = 25, .vx = 0, .vy = 1, .kind = 16, .live = 1});
  // The runner is lower down, so vx falls by 0.2 a pass; the repeated -1.2 shows the limit. Seven
  // passes leave the bolt short of row 22, so it has no cause to turn back.
  const float speeds[7] = {-0.2f, -0.4f, -0.6f, -0.8f, -1.0f, -1.2f, -1.2f};
  for (float v : speeds) {
    g.ObjectPass();
    EXPECT_FLOAT_EQ(g.B[0].vx, v);
  }
}

TEST_F(Shots, BoltsShowTheirKind) {
  struct Case {
    int kind, colour;
    const char* image;
  } cases[] = {{13, 2, "● "}, {14, 1, "●*"}, {15, 4, "● "}, {16, 5, "●<"}, {17, 3, "●X"}};
  for (const Case& c : cases) {
    g.Restart();
    g.Add(game::Obj{.x = 10, .y = 21, .vy = 1, .kind = c.kind, .live = 1});
    g.ObjectPass();
    // The pass moves the bolt from 21 to 20, hence column 40. The ball fills two columns and the
    // kind's mark, or a blank, the third.
    EXPECT_EQ(h.Text(10, 40, 3), c.image) << c.kind;
    EXPECT_EQ(h.Attr(10, 40), con::PaletteAttr(c.colour)) << c.kind;
  }
}

TEST_F(Shots, ADeadBoltIsNeverJudged) {
  for (int live : {1, 0}) {
    // Starts each round afresh, so the new bolt is B[0] again and the 10 lost to the live one does
    // not carry over.
    g.Restart();
    g.Blo = 100;
    g.Killb = 0;
    g.Add(game::Obj{.x = 18, .y = 7, .vy = 1, .kind = 13, .live = 1});
    g.B[0].live = live;
    // Map is called without ObjectPass, so no step moves the bolt before it is judged.
    g.Map(1, 0);
    EXPECT_EQ(g.Blo, live ? 90.0f : 100.0f) << live;
  }
}

}  // namespace

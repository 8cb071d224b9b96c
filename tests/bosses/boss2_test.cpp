// Boss 2: the cross strike's points and arms, the line strike, the lob.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

// Drives boss 2 one Boss2 call per frame on a headless game and checks each attack by what it
// leaves behind: trail cells queued in Bway, the loss in Blo, shots in B, or text on the console.
// Most tests force an attack with Begin and then fill in its parameters, while the cross-point
// test lets Boss2 choose. The beam tests note Bbl just before the striking step and read the cells
// that step added through Pushed.
struct BossTwo : ::testing::Test {
  Headless h{11};
  game::Game& g = h.game();
  void SetUp() override {
    g.Restart();
    g.Boss = 2;
    g.Win = 3;
    g.X = 18;
    g.Y = 12;
    g.Bx2 = 15;
    g.By2 = 20;
  }
  // The attack number is written after the reset, so the next Boss2 call continues that attack
  // instead of choosing one.
  void Begin(int what) {
    g.AttackReset(2);
    g.Bwhat2 = what;
  }
  // Pending trail cells, in push order.
  std::vector<std::pair<int, int>> Pushed(int from) {
    std::vector<std::pair<int, int>> cells;
    // The caller passes Bbl as it stood before the step under test, which keeps older cells out.
    // The index holds only while no TrailErase restarts the queue in between.
    for (int k = from; k < g.Bbl; ++k)
      cells.push_back({static_cast<int>(g.Bway[k][0]), static_cast<int>(g.Bway[k][1])});
    return cells;
  }
};

TEST_F(BossTwo, CrossPointsAreApartInRowsAndColumnsAndAwayFromBossAndRunner) {
  int picks = 0;
  // The boss sweeps rows 8 to 26 and columns 8 to 25 while the runner alternates between the two
  // sides of the ground line. Frames that choose another attack are skipped, so the cap of 4000
  // bounds the search.
  for (int k = 0; k < 4000 && picks < 300; ++k) {
    g.AttackReset(2);
    g.Bx2 = static_cast<float>(8 + k % 19);
    g.By2 = static_cast<float>(8 + k % 18);
    g.X = k % 2 == 0 ? 18.0f : 22.0f;
    g.Y = static_cast<float>(6 + k % 7);
    g.Boss2();
    if (g.Bwhat2 != 2) continue;
    ++picks;
    std::set<int> rows, cols;
    for (int i = 1; i <= 3; ++i) {
      const int r = g.Bgo2[2 * i], c = g.Bgo2[2 * i + 1];
      rows.insert(r);
      cols.insert(c);
      EXPECT_TRUE(r >= 5 && r <= 29 && c >= 1 && c <= 28);
      // A point is too close only when both distances are at most 2: sharing the boss's row is
      // fine from three columns away.
      EXPECT_FALSE(std::fabs(r - g.Bx2) <= 2 && std::fabs(c - g.By2) <= 2);
      EXPECT_FALSE(std::fabs(r - g.X) <= 2 && std::fabs(c - g.Y) <= 2);
    }
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(cols.size(), 3u);
  }
  // Without this count the test would also pass if crosses were rarely or never chosen.
  EXPECT_EQ(picks, 300);
}

TEST_F(BossTwo, CrossesSpreadFromTheirCentresAndACentreOnRowFiveHasOnlyItsLowerArm) {
  Begin(2);
  // Row and column pairs: centres (5, 10), (12, 3) and (27, 25).
  const int points[6] = {5, 10, 12, 3, 27, 25};
  for (int k = 0; k < 6; ++k) g.Bgo2[2 + k] = points[k];
  for (int n = 1; n <= 20; ++n) g.Boss2();
  const int from = g.Bbl;
  g.Boss2();
  EXPECT_EQ(g.Bwhat2, 0);
  const auto cells = Pushed(from);
  int on_column_10 = 0;
  for (const auto& [r, c] : cells) {
    // Strictly greater, so the centre on row 5 is not pushed either.
    EXPECT_GT(r, 5);
    EXPECT_LT(r, 30);
    // Rows 12 and 27 are left out because the sideways arms of the other two crosses also pass
    // through column 10.
    if (c == 10 && r != 12 && r != 27) ++on_column_10;
  }
  EXPECT_EQ(on_column_10, 22);  // rows 6 to 29 but those of the other two crosses' arms
  // First the centres of the two other crosses, four times each, then the
  // cells one step out.
  ASSERT_GE(cells.size(), 9u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cells[k], std::make_pair(12, 3));
  for (int k = 4; k < 8; ++k) EXPECT_EQ(cells[k], std::make_pair(27, 25));
  // The first cross contributes nothing until its lower arm reaches row 5 + 1.
  EXPECT_EQ(cells[8], std::make_pair(6, 10));
}

// The runner's cell is stored in frame 18 and struck in frame 25. Moving to (13, 5) after the lock
// leaves both the struck row and the struck column, so the beam still covers (18, 12) but Blo
// stays at 100.
TEST_F(BossTwo, TheLineStrikesTheCellLockedInFrameEighteen) {
  struct Case {
    int orientation;
    bool stays;
  } cases[] = {{0, true}, {0, false}, {1, true}, {1, false}};
  for (const Case& c : cases) {
    Begin(3);
    g.Bgo2[2] = c.orientation;
    g.X = 18;
    g.Y = 12;
    g.Blo = 100;
    for (int n = 1; n <= 24; ++n) {
      g.Boss2();
      if (n == 18 && !c.stays) {
        g.X = 13;  // up and away
        g.Y = 5;
      }
    }
    EXPECT_EQ(g.Bgo2[4], 18);
    EXPECT_EQ(g.Bgo2[5], 12);
    const int from = g.Bbl;
    g.Boss2();
    EXPECT_EQ(g.Bwhat2, 0);
    const auto cells = Pushed(from);
    if (c.orientation == 0) {
      // Orientation 0 strikes down column 12, rows 4 to 29, which is 26 cells; orientation 1
      // strikes along row 18, columns 0 to 28, which is 29.
      ASSERT_EQ(cells.size(), 26u);
      EXPECT_EQ(cells.front(), std::make_pair(4, 12));
      EXPECT_EQ(cells.back(), std::make_pair(29, 12));
    } else {
      ASSERT_EQ(cells.size(), 29u);
      EXPECT_EQ(cells.front(), std::make_pair(18, 0));
      EXPECT_EQ(cells.back(), std::make_pair(18, 28));
    }
    EXPECT_EQ(g.Blo, c.stays ? 80.0f : 100.0f) << c.orientation;
  }
}

TEST_F(BossTwo, TheMarkersHuntTheRunnerAndSwitchEveryFourthFrame) {
  Begin(3);
  g.X = 18;
  g.Y = 12;
  for (int n = 1; n <= 3; ++n) g.Boss2();
  // The markers sit three rows above and below the runner, 18 - 3 and 18 + 3. Text counts console
  // columns, two to a cell, so column 12 is read at 24.
  EXPECT_EQ(h.Text(15, 24, 2), "▼");
  EXPECT_EQ(h.Text(21, 24, 2), "▲");
  g.Boss2();  // frame 4: the row orientation shows nothing
  EXPECT_EQ(g.Bgo2[3], 1);
  EXPECT_EQ(h.Text(15, 24, 2), "  ");
}

// Speeds are subtracted, so negative ones move right and down, and each axis stops by itself. From
// (15, 20) the row takes 17 steps of 0.5 to 23.5 and the column 5 steps of 1.5 to 27.5; a start
// beyond both limits, (25, 28), stays there.
TEST_F(BossTwo, TheLobGoesRightAndDownOvershootingByOneStep) {
  struct Case {
    float x, y, want_x, want_y;
  } cases[] = {{15, 20, 23.5f, 27.5f}, {25, 28, 25, 28}, {20, 27.5f, 23.5f, 27.5f}};
  for (const Case& c : cases) {
    g.Restart();
    // The choice sets the speeds after the move of its frame: start one move
    // short, so that the first move lands on the place of the choice.
    g.Bx2 = c.x - 0.5f;
    g.By2 = c.y - 1.5f;
    Begin(4);
    g.Bvy2 = -1.5f;
    g.Bvx2 = -0.5f;
    for (int n = 1; n <= 21; ++n) g.Boss2();
    EXPECT_EQ(g.Bwhat2, 0);
    EXPECT_EQ(g.Bx2, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(g.By2, c.want_y) << c.x << "," << c.y;
  }
}

TEST_F(BossTwo, TheLobFiresTwoShotsOfItsKindAndNoneWithNoDistanceToTheRunner) {
  for (int what : {4, 5, 6}) {
    g.Restart();
    g.Bx2 = 25;
    g.By2 = 28;
    g.Y = 12;
    Begin(what);
    for (int n = 1; n <= 21; ++n) g.Boss2();
    // br is the index of the last object, so 1 means two shots and -1 none.
    ASSERT_EQ(g.br, 1) << what;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(g.B[i].kind, what + 6);
      EXPECT_EQ(g.B[i].vy, 1.0f);
      EXPECT_EQ(g.B[i].x, 25.0f);
      EXPECT_EQ(g.B[i].y, 28.0f);
    }
    // d = 16: (25 - 18) / 16 + 15 * 0.35 / 2
    EXPECT_FLOAT_EQ(g.B[0].vx, 3.06250f);
  }
  g.Restart();
  g.Bx2 = 25;
  g.By2 = 28;
  // The aim divides by the column distance, here 28 - 28 = 0, so the attack has to end without
  // firing.
  g.Y = 28;  // carried right by the wind into the boss's column
  Begin(4);
  for (int n = 1; n <= 21; ++n) g.Boss2();
  EXPECT_EQ(g.br, -1);
}

}  // namespace

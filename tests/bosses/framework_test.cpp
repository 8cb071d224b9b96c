// The boss framework: the trail queue, the beam judgement, the water-drop hits,
// the sprites and a retried boss wave.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/fixture.h"

namespace {

using testing_support::Headless;

struct Bosses : ::testing::Test {
  Headless h;
  game::Game& g = h.game();
  void SetUp() override { g.Restart(); }
  void Queue(int n) {
    for (int k = 0; k < n; ++k) g.TrailPush(static_cast<float>(6 + k % 20), static_cast<float>(k % 28));
  }
};

TEST_F(Bosses, TheTrailQueueErasesAFifthOfWhatIsPendingPlusThree) {
  struct Case {
    int pending, erased;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {10, 4}, {30, 7}, {100, 19}, {372, 64}};
  for (const Case& c : cases) {
    g.Bbl = g.Bbr = 0;
    Queue(c.pending);
    g.TrailErase();
    EXPECT_EQ(g.Bbr, c.erased) << c.pending;
    EXPECT_EQ(g.Bbl, c.pending) << c.pending;
  }
}

TEST_F(Bosses, ATrailOf372CellsDrainsInNineteenStepsAndTheQueueStartsAgain) {
  Queue(372);
  int steps = 0;
  while (g.Bbr < g.Bbl) {
    g.TrailErase();
    ++steps;
  }
  EXPECT_EQ(steps, 19);
  EXPECT_EQ(g.Bbl, 372);  // drained, but reset only by the next step
  g.TrailErase();
  EXPECT_EQ(g.Bbl, 0);
  EXPECT_EQ(g.Bbr, 0);
  g.TrailPush(7, 3);
  EXPECT_EQ(g.Bway[0][0], 7.0f);
  EXPECT_EQ(g.Bbl, 1);
}

TEST_F(Bosses, ErasedTrailCellsMendTheGroundLine) {
  h.console.Setpos(20, 4);
  g.Put("████");
  h.console.Setpos(12, 4);
  g.Put("██");
  g.TrailPush(20, 4);
  g.TrailPush(20, 5);
  g.TrailPush(12, 4);
  g.TrailErase();
  EXPECT_EQ(h.Text(20, 8, 4), "====");
  EXPECT_EQ(h.Text(12, 8, 2), "  ");
}

// A wave-7 storm: boss 1's lightning locked a cell to the right of its tip
// (a beam 810 pushes long) and boss 2's crosses, every frame. The queue never
// grows past its 1008 cells, and once the storm is over every block is gone.
TEST_F(Bosses, AStormOfBeamsNeverOverflowsTheQueueAndLeavesNoBlockBehind) {
  g.Boss = 6;
  g.Win = 7;
  g.X = 18;
  g.Y = 6;
  g.Bx1 = 22;
  g.By1 = 24;
  g.Bx2 = 15;
  g.By2 = 20;
  g.Bx3 = 21;
  g.By3 = 20;
  int most = 0;
  for (int frame = 0; frame < 12; ++frame) {
    g.AttackReset(1);
    g.Bwhat1 = 4;
    g.Bgo1[1] = 10;
    g.Bgo1[2] = 14;
    g.Bgo1[3] = 26;
    g.Bgo1[5] = 14;
    g.Bgo1[6] = 25;
    g.Boss1();
    g.AttackReset(2);
    g.Bwhat2 = 2;
    g.Bgo2[1] = 20;
    const int points[6] = {8, 3, 12, 9, 25, 15};
    for (int k = 0; k < 6; ++k) g.Bgo2[2 + k] = points[k];
    g.Boss2();
    ASSERT_LE(g.Bbl, game::kTrailSize);
    ASSERT_LE(g.Bbr, g.Bbl);
    most = std::max(most, g.Bbl - g.Bbr);
  }
  EXPECT_GT(most, 900);
  while (g.Bbr < g.Bbl) g.TrailErase();
  g.Map(-1, 0);
  for (int line = 6; line < 30; ++line) EXPECT_EQ(h.Line(line).find("█"), std::string::npos) << line;
}

TEST_F(Bosses, ABeamHurtsOncePerAttackAndBothBossesInTheLastWave) {
  g.X = 18;
  g.Y = 6;
  g.Down = 0;
  struct Case {
    int boss, wind, thun;
    float loss;
  } cases[] = {{1, 0, 0, 20}, {2, 0, 0, 20}, {6, 0, 0, 40}, {3, 0, 0, 0},
               {1, 5, 0, 0},  {2, 0, 9, 0},  {6, 1, 0, 0},  {6, 0, 1, 0}};
  for (const Case& c : cases) {
    g.Boss = c.boss;
    g.Wind = c.wind;
    g.Thun = c.thun;
    g.AttackReset(1);
    g.AttackReset(2);
    g.Blo = 100;
    g.Killb = 20;  // the runner's after-hit immunity does not shield it from beams
    g.Kill = 0;
    g.Panboss(18, 6);
    g.Panboss(19, 5);  // the lower contact point, still in the same attack
    EXPECT_EQ(g.Blo, 100 - c.loss) << c.boss << " " << c.wind << " " << c.thun;
    EXPECT_EQ(g.Kill, c.loss > 0 ? 1 : 0) << c.boss;
  }
  // The next attack of the same boss can hurt again; one beam of the other
  // boss in wave 7 does nothing once both flags are set.
  g.Wind = g.Thun = 0;
  g.Boss = 6;
  g.Blo = 100;
  g.Panboss(18, 6);
  g.Panboss(18, 6);
  EXPECT_EQ(g.Blo, 60);
  g.AttackReset(1);
  g.Panboss(18, 6);
  EXPECT_EQ(g.Blo, 40);
  // A cell a whole row away misses.
  g.AttackReset(1);
  g.Panboss(16, 6);
  EXPECT_EQ(g.Blo, 40);
  // The points a row below and above the middle, half a cell behind, are
  // hit on their own (boss 2's flag is still set).
  for (int row : {19, 17}) {
    g.AttackReset(1);
    g.Blo = 100;
    g.Panboss(row, 5);
    EXPECT_EQ(g.Blo, 80) << row;
  }
}

TEST_F(Bosses, WaterDropsHitWithinTwoRowsAndFromTwoCellsLeftOnwards) {
  struct Case {
    int row, col;
    bool hits;
  } cases[] = {
      {13, 20, false},  // three rows away
      {11, 30, true},   // one row away, ten cells right
      {9, 18, true},    // two cells left
      {10, 17, false},  // three cells left
      {12, 20, false},  // two rows away
      {8, 25, false},
  };
  for (const Case& c : cases) {
    for (auto& d : g.I) d[0] = d[1] = -1;
    g.I[3][0] = c.row;
    g.I[3][1] = c.col;
    g.Bblo = 500;
    g.Exp = 0;
    g.Lv = 3;
    g.BossDrops(10, 20);
    EXPECT_EQ(g.Bblo, c.hits ? 486 : 500) << c.row << "," << c.col;
    EXPECT_EQ(g.Exp, c.hits ? 2 : 0);
    EXPECT_EQ(g.I[3][0], c.hits ? -1 : c.row);
  }
  // Several drops in one step, through boss 3's step; one on the ground line
  // mends it.
  for (auto& d : g.I) d[0] = d[1] = -1;
  g.I[0][0] = 20;
  g.I[0][1] = 25;
  g.I[7][0] = 22;
  g.I[7][1] = 19;
  g.Boss = 3;
  g.Bx3 = 21;
  g.By3 = 20;
  g.X = 21;
  g.Bblo = 500;
  g.Lv = 1;
  g.Boss3();
  EXPECT_EQ(g.Bblo, 480);
  EXPECT_EQ(h.Text(20, 50, 3), "===");
}

std::string Plain(Headless& h, int line) {
  std::string s = h.Line(line);
  return s;
}

TEST_F(Bosses, SpritesAreDrawnAndErasedWithTheGroundLineMended) {
  g.X = -5;  // no runner in the way
  g.Boss = 6;
  g.Bx1 = 10;
  g.By1 = 20;
  g.Bx2 = 21;
  g.By2 = 10;
  g.Bx3 = 14;
  g.By3 = 25;
  h.console.Setpos(20, 0);
  g.Put(std::string(60, '='));
  g.Map(0, 0);
  EXPECT_EQ(h.Text(9, 39, 4), "●●");
  EXPECT_EQ(h.Text(10, 38, 6), ")██(");
  EXPECT_EQ(h.Text(11, 39, 4), "……");
  EXPECT_EQ(h.Text(20, 18, 4), "\\ ●");
  EXPECT_EQ(h.Text(21, 18, 6), "◥JJJ>");
  EXPECT_EQ(h.Text(22, 18, 6), "◢█◣");
  EXPECT_EQ(h.Text(13, 49, 3), "●-");
  EXPECT_EQ(h.Text(14, 50, 2), "┃");
  EXPECT_EQ(h.Text(15, 48, 6), "●●●");
  g.Map(-1, 0);
  for (int line : {9, 10, 11, 13, 14, 15, 21, 22}) EXPECT_EQ(Plain(h, line), "") << line;
  EXPECT_EQ(h.Line(20), std::string(60, '='));
}

TEST_F(Bosses, BossOneShowsItsTellTheDashAndTheCrosshair) {
  g.X = -5;
  g.Boss = 1;
  g.Bx1 = 10;
  g.By1 = 20;
  struct Case {
    int what, frame;
    int colour;
  } cases[] = {{2, 5, 1}, {2, 6, 4}, {3, 1, 5}, {6, 5, 8}, {1, 1, 4}, {0, 0, 4}};
  for (const Case& c : cases) {
    g.Bwhat1 = c.what;
    g.Bgo1[1] = c.frame;
    g.Map(0, 0);
    EXPECT_EQ(h.Attr(10, 40), con::PaletteAttr(c.colour)) << c.what << " " << c.frame;
    EXPECT_EQ(h.Attr(9, 39), con::PaletteAttr(0));
    g.Map(-1, 0);
  }
  g.Bwhat1 = 4;
  g.Bgo1[1] = 3;
  g.Map(0, 0);
  EXPECT_EQ(h.Text(10, 39, 5), "██(");
  g.Map(-1, 0);
  g.Bgo1[1] = 7;
  g.Bgo1[5] = 18;
  g.Bgo1[6] = 6;
  g.Map(0, 0);
  EXPECT_EQ(h.Line(10), "") << "no body while it takes aim";
  EXPECT_EQ(h.Text(17, 12, 2), "︻");
  EXPECT_EQ(h.Text(18, 10, 6), "【  】");
  EXPECT_EQ(h.Text(19, 12, 2), "︼");
  g.Bwhat1 = 5;
  g.Bx1 = 20;
  g.Map(0, 0);
  EXPECT_EQ(h.Text(20, 40, 2), "█");
  g.Map(-1, 0);
  EXPECT_EQ(h.Text(20, 40, 2), "==");
}

TEST_F(Bosses, BossThreesHeadIsGreenButForThePoisonBoltAndTheTaunt) {
  g.X = -5;
  g.Boss = 3;
  g.Bx3 = 10;
  g.By3 = 20;
  for (int what = 0; what <= 11; ++what) {
    g.Bwhat3 = what;
    g.Map(0, 0);
    const int colour = what == 6 ? 3 : what == 11 ? 5 : 2;
    const int col = what == 11 ? 41 : 39;
    EXPECT_EQ(h.Attr(9, col), con::PaletteAttr(colour)) << what;
    EXPECT_EQ(h.Text(10, 40, 2), what == 11 ? "/ " : "┃") << what;
    g.Map(-1, 0);
  }
}

TEST_F(Bosses, ARetriedBossWaveHasFullHitPointsAndTheBossWhereItStood) {
  g.code = "hold on 3";
  g.Win = 3;
  g.D = 1;
  g.Boss = 2;
  g.Bl[1] = 2;
  g.Bx2 = 11.5f;
  g.By2 = 9;
  g.Bwhat2 = 3;
  g.Bgo2[1] = 12;
  g.Bgo2[8] = 1;
  g.Bblo = -7;
  g.Bblomax = 1000;
  ASSERT_TRUE(g.WaveStart());
  EXPECT_EQ(g.Bblo, 1000);
  EXPECT_EQ(g.Bx2, 11.5f);
  EXPECT_EQ(g.By2, 9.0f);
  EXPECT_EQ(g.Bwhat2, 3);
  EXPECT_EQ(g.Bgo2[1], 0);
  EXPECT_EQ(g.Bgo2[8], 0);
  EXPECT_EQ(g.Ding, 12.25f);
}

}  // namespace

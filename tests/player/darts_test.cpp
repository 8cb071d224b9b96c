// Fire darts and thrown darts: the aim, the flight, the strike.
#include <gtest/gtest.h>

#include <vector>

#include "support/fixture.h"

namespace {

using game::kBossTarget;
using game::kNoTarget;
using game::Obj;
using testing_support::Headless;

// An empty store, no water drops, the runner standing at (18, 6), the fire
// power running with three charges.
struct Darts : Headless {
  // ObjectPass also tests water drops against the monsters, so every slot is set to -1, the mark
  // of an unused drop. A drop left in flight could kill a target before the dart reached it.
  Darts() {
    g->ClearStore();
    for (auto& drop : g->I) drop[0] = drop[1] = -1;
    g->Fire = 300;
    g->Fir = 3;
    g->T = 1;
  }
  // A charger standing still at (row, col).
  int Monster(float row, float col) {
    return g->Add(Obj{.x = row, .y = col, .kind = 1, .mode = 1, .live = 1});
  }
  // Launches one dart; returns its index.
  int Launch() {
    g->BallFire();
    return g->br;
  }
  // Launches one dart at the record `target`, found ahead at squared distance 100.
  int LaunchAt(int target) {
    // Writes the search result by hand in place of an ObjectPass. 100 is above the near limit of
    // 30, so the dart takes this target only while there is no boss.
    g->Dis = 100;
    g->Disb = target;
    return Launch();
  }
};

// The order of choice is a target ahead at squared distance 30 or less, then the boss, then a
// farther target ahead, then the one in Disb1. So 500 ahead wins over 4 in Dis1, and in the
// all-bosses wave even that 4 loses to the boss.
TEST(FireDarts, AimingRules) {
  struct Case {
    const char* what;
    int dis, disb, dis1, disb1, boss;
    int hit;        // of the dart; -1: the dart is removed at once
    int fir_after;  // from 3
  };
  const Case cases[] = {
      {"near target before the boss", 30, 0, kNoTarget, 0, 1, 0, 2},
      {"the boss before a far target", 31, 0, kNoTarget, 0, 3, kBossTarget, 2},
      {"the all-bosses wave", kNoTarget, 0, 4, 0, 6, kBossTarget, 2},
      {"a far target ahead", 500, 0, 4, 1, 0, 0, 2},
      {"another target", kNoTarget, 0, 500, 1, 0, 1, 2},
      {"nothing", kNoTarget, 0, kNoTarget, 0, 0, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Darts h;
    game::Game& g = h.game();
    h.Monster(18, 11);
    h.Monster(10, 11);
    g.Dis = c.dis;
    g.Disb = c.disb;
    g.Dis1 = c.dis1;
    g.Disb1 = c.disb1;
    g.Boss = c.boss;
    const int d = h.Launch();
    ASSERT_EQ(d, 2);
    EXPECT_EQ(g.B[d].kind, -13);
    EXPECT_EQ(g.B[d].x, 18);
    EXPECT_GE(g.B[d].y, 5);
    EXPECT_LE(g.B[d].y, 7);
    EXPECT_EQ(g.Fir, c.fir_after);
    if (c.hit < 0) {
      EXPECT_EQ(g.B[d].live, 0);
    } else {
      EXPECT_EQ(g.B[d].live, 1);
      // hit has two uses: in a dart it holds the target's index or kBossTarget, and in a monster
      // it becomes 1 once a dart has claimed it.
      EXPECT_EQ(g.B[d].hit, c.hit);
      if (c.hit != kBossTarget) {
        EXPECT_EQ(g.B[c.hit].hit, 1) << "the target is taken";
      }
    }
    EXPECT_EQ(g.Dis, kNoTarget);
    EXPECT_EQ(g.Dis1, kNoTarget);
  }
}

TEST(FireDarts, AMonsterFiveCellsAheadIsPreferredToTheBossButNotOneSixCellsAhead) {
  for (auto [ahead, aimed_at_monster] : {std::pair{5.0f, true}, {6.0f, false}}) {
    Darts h;
    game::Game& g = h.game();
    g.Boss = 1;
    const int m = h.Monster(18, 6 + ahead);
    g.ObjectPass();  // the target search sees it
    // The tracker holds a squared distance: five cells give 25, within the near limit of 30, and
    // six give 36, beyond it.
    EXPECT_EQ(g.Dis, static_cast<int>(ahead * ahead));
    const int d = h.Launch();
    EXPECT_EQ(g.B[d].hit, aimed_at_monster ? m : kBossTarget) << ahead;
  }
}

TEST(FireDarts, WithNothingToAimAtEveryDartIsDroppedAndNoChargeIsSpent) {
  Darts h;
  game::Game& g = h.game();
  for (int frame = 0; frame < 20; ++frame) {
    g.T += 1;
    const int before = g.br;
    g.Ball(1);
    ASSERT_EQ(g.br, before + 1);
    EXPECT_EQ(g.B[g.br].live, 0);
    EXPECT_EQ(g.Fir, 3);
    g.ObjectPass();
  }
}

TEST(FireDarts, ThreeDartsInARowThenOneEveryEighthFrame) {
  Darts h;
  game::Game& g = h.game();
  // With a boss there is always something to aim at, so no dart is dropped and only the pacing
  // shows. The three charges go in frames 1 to 3; after that a dart leaves when T is a multiple of
  // 8.
  g.Boss = 6;
  std::vector<int> launched;
  for (g.T = 1; g.T <= 40; ++g.T) {
    const int before = g.br;
    g.Ball(1);
    if (g.br > before) launched.push_back(g.T);
  }
  EXPECT_EQ(launched, (std::vector<int>{1, 2, 3, 8, 16, 24, 32, 40}));
}

TEST(FireDarts, ADartClosesOnItsTargetInFiveFramesAndStrikesInTheSixth) {
  Darts h;
  game::Game& g = h.game();
  const int m = h.Monster(18, 16);
  const int d = h.LaunchAt(m);
  const float y0 = g.B[d].y;
  const int exp = g.Exp;
  for (int k = 1; k <= 5; ++k) {
    g.ObjectPass();
    ASSERT_EQ(g.B[d].live, 1) << k;
    EXPECT_EQ(g.B[d].x, 18);
    // Each frame covers a fifth of the gap measured at launch, not of what is left. A dart
    // starting at column 6 would stand at 8, 10, 12, 14 and 16.
    EXPECT_NEAR(g.B[d].y, y0 + (16 - y0) * static_cast<float>(k) / 5, 1e-4) << "frame " << k;
  }
  EXPECT_EQ(g.B[m].live, 1);
  g.ObjectPass();
  EXPECT_EQ(g.B[d].live, 0);
  EXPECT_EQ(g.B[m].live, 0);
  EXPECT_EQ(g.Exp - exp, 2);
}

TEST(FireDarts, ADartWhoseTargetDiedEndsOnItsNextFrame) {
  Darts h;
  game::Game& g = h.game();
  const int m = h.Monster(18, 16);
  const int d = h.LaunchAt(m);
  g.ObjectPass();
  g.B[m].live = 0;  // taken by something else
  const float y = g.B[d].y;
  const int exp = g.Exp;
  // The dart looks at its target before it moves, so it ends where it is and earns nothing.
  g.ObjectPass();
  EXPECT_EQ(g.B[d].live, 0);
  EXPECT_EQ(g.B[d].y, y) << "it flies no farther";
  EXPECT_EQ(g.Exp, exp);
}

TEST(FireDarts, ATargetBeyondTheTailAfterAWindBackIsNotWritten) {
  Darts h;
  game::Game& g = h.game();
  // The trackers still name record 7 from before the store was wound back.
  g.Dis = 16;
  g.Disb = 7;
  const int d = h.Launch();
  ASSERT_EQ(d, 0);
  // The dart keeps the stale index and its charge is spent. Only the claim on the target is left
  // out, because index 7 lies past the tail, which is 0 here.
  EXPECT_EQ(g.B[d].hit, 7);
  EXPECT_EQ(g.Fir, 2);
  EXPECT_EQ(g.B[7].hit, 0) << "a record beyond the tail stays all zero";
  g.ObjectPass();
  EXPECT_EQ(g.B[d].live, 0) << "no live target: the dart ends";
}

TEST(Darts, InTheAllBossesWaveDartsWaitAndStrikeAtAge5And10) {
  Darts h;
  game::Game& g = h.game();
  g.Boss = 6;
  g.Lv = 3;
  g.Bblo = 2000;
  const int fire = g.Add(Obj{.x = 18, .y = 7, .kind = -13, .hit = kBossTarget, .live = 1});
  const int thrown = g.Add(Obj{.x = 17, .y = 6, .kind = -1, .live = 1});
  std::vector<int> bblo;
  for (int frame = 1; frame <= 11; ++frame) {
    g.ObjectPass();
    bblo.push_back(g.Bblo);
    if (frame < 6) {
      EXPECT_EQ(g.B[fire].live, 1) << frame;
    }
    if (frame < 11) {
      EXPECT_EQ(g.B[thrown].live, 1) << frame;
    }
  }
  EXPECT_EQ(g.B[fire].live, 0);
  EXPECT_EQ(g.B[thrown].live, 0);
  // In this wave the darts do not fly. They age where they were put until they strike, so their
  // places must be unchanged.
  EXPECT_EQ(g.B[fire].x, 18);
  EXPECT_EQ(g.B[fire].y, 7);
  EXPECT_EQ(g.B[thrown].x, 17);
  EXPECT_EQ(g.B[thrown].y, 6);
  // 2 x level + 8 each: the fire dart in the sixth frame, the thrown one in the eleventh.
  EXPECT_EQ(bblo, (std::vector<int>{2000, 2000, 2000, 2000, 2000, 1986, 1986, 1986, 1986, 1986, 1972}));
}

TEST(Darts, DartsAimedAtASingleBossReachIt) {
  Darts h;
  game::Game& g = h.game();
  g.Boss = 1;
  g.Bx1 = 10;
  g.By1 = 20;
  g.Bblo = 500;
  const int fire = g.Add(Obj{.x = 18, .y = 6, .kind = -13, .hit = kBossTarget, .live = 1});
  const int thrown = g.Add(Obj{.x = 18, .y = 6, .kind = -1, .live = 1});
  int fire_end = 0, thrown_end = 0;
  for (int frame = 1; frame <= 11; ++frame) {
    g.ObjectPass();
    if (!fire_end && !g.B[fire].live) fire_end = frame;
    if (!thrown_end && !g.B[thrown].live) thrown_end = frame;
  }
  // Each stands on the boss one frame before it is judged there.
  EXPECT_EQ(fire_end, 6);
  EXPECT_EQ(thrown_end, 11);
  // At level 1 each dart takes 2 x 1 + 8 = 10, so the two together take 20.
  EXPECT_EQ(g.Bblo, 500 - 2 * 10);
  // Without a boss both kinds end at once.
  g.Boss = 0;
  for (int kind : {-13, -1}) {
    const int d = g.Add(Obj{.x = 18, .y = 6, .kind = kind, .hit = kBossTarget, .live = 1});
    g.ObjectPass();
    EXPECT_EQ(g.B[d].live, 0) << kind;
  }
}

TEST(ThrownDarts, ADartPickupOutsideABossWaveGivesFiveDartsThatEndAtOnce) {
  Darts h;
  game::Game& g = h.game();
  g.Fire = 0;
  g.Guai(-2, 18);
  g.B[0].y = 7;  // its step brings it onto the runner
  // Exp is noted before the pickup is collected, so the 5 gained at the end is the pickup's own
  // and shows that the darts earned nothing.
  const int exp = g.Exp;
  g.ObjectPass();
  ASSERT_EQ(g.B[0].live, 0);
  EXPECT_EQ(g.Biao, 5);
  std::vector<int> launched;
  for (int frame = 1; frame <= 7; ++frame) {
    g.Gd[1] = 0;  // the item schedule only rolls
    const int before = g.br;
    g.RandGood();
    for (int i = before + 1; i <= g.br; ++i)
      if (g.B[i].kind == -1) launched.push_back(i);
    g.ObjectPass();
    // A thrown dart needs a boss and there is none here, so each must be dead after the first pass
    // that handles it.
    for (int i : launched) EXPECT_EQ(g.B[i].live, 0) << "frame " << frame;
  }
  EXPECT_EQ(launched.size(), 5u);
  EXPECT_EQ(g.Biao, 0);
  EXPECT_EQ(g.Exp - exp, 5);
}

}  // namespace

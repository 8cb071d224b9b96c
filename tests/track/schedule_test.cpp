// The monster schedule and its spawners.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/fixture.h"
#include "track/seeds.h"

namespace {

using game::Game;
using game::Obj;
using testing_support::Headless;
using track_test::FindSeed;

using Draws = std::function<bool(con::Rng&)>;

// Runs the monster spawners on an emptied store and reads back the records they append. A test
// picks a seed, calls NorGuai, MesGuai, Guai or CpGuai once or over a run of times, and then looks
// at B[0] up to B[br]. Clearing the store leaves br at -1, so the first append lands at index 0
// and an unchanged -1 means nothing came. Except where ObjectPass is run, the records are seen
// exactly as spawned, before any step.
struct Schedule : Headless {
  explicit Schedule(uint32_t seed = 1) : Headless(seed) { g->ClearStore(); }
  // The predicate must make the spawner's draws in the same order and with the same moduli, as
  // both start from the same seed. A draw taken by the game before the spawner is called would
  // shift them all.
  explicit Schedule(const Draws& draws) : Schedule(FindSeed(draws)) {}
  std::vector<int> Rows() const {
    std::vector<int> rows;
    // The cast cuts fractions, so a row of 18.9 is listed as 18.
    for (int i = 0; i <= g->br; ++i) rows.push_back(static_cast<int>(g->B[i].x));
    return rows;
  }
};

TEST(Schedule, TimetablesPutMonstersOnTheirRows) {
  struct Case {
    int pattern, t, kind;
    std::vector<int> rows;
    float X = 18;
  };
  const Case cases[] = {
      {1, 81, 1, {11, 13, 15, 17, 19}},
      {1, 960, 1, {30, 31, 7, 8}},
      {1, 250, 1, {24}},
      {1, 570, 1, {21, 20, 19}},
      {2, 561, 2, {17, 21, 25, 19}},
      {2, 281, 2, {30}},
      {2, 288, 2, {31}},
      {2, 295, 2, {33}},
      {2, 449, 2, {7}},
      {3, 240, 3, {25}},
      {3, 600, 5, {10, 13, 16, 19, 22}},
      {3, 480, 5, {15, 25}},
      {3, 840, 3, {18}, 18.9f},
      {3, 970, 3, {18}, 18.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " t " << c.t);
    Schedule h;
    Game& g = *h.g;
    g.X = c.X;
    g.NorGuai(c.pattern, c.t);
    // Compares the whole list in append order, so a missing, extra or swapped monster fails here.
    EXPECT_EQ(h.Rows(), c.rows);
    for (int i = 0; i < static_cast<int>(c.rows.size()); ++i) {
      EXPECT_EQ(g.B[i].kind, c.kind);
      EXPECT_EQ(g.B[i].y, 29);
      EXPECT_EQ(g.B[i].vy, 1);
      EXPECT_EQ(g.B[i].live, 1);
    }
  }
}

TEST(Schedule, RowsOffTheFieldAreRetiredUnseen) {
  Schedule h;
  Game& g = *h.g;
  // Marks the drop slots free, so no drop in flight can strike the chargers.
  for (auto& drop : g.I) drop[0] = drop[1] = -1;
  g.NorGuai(1, 960);
  g.ObjectPass();
  EXPECT_EQ(g.B[0].live, 0);
  EXPECT_EQ(g.B[1].live, 0);
  EXPECT_EQ(h.Line(30), "");
  EXPECT_EQ(h.Line(31), "");
  // One pass takes a charger from column-cell 29 to 28, and a cell is two columns wide: 2 * 28 =
  // 56.
  EXPECT_EQ(h.Text(7, 56, 2), "●");
  EXPECT_EQ(h.Text(8, 56, 2), "●");
}

TEST(Schedule, SpinnerTriosLeaveOutOneRowByTheDraw) {
  struct Case {
    int draw;
    std::vector<int> rows;
  };
  // The trio comes from rows 9, 13, 17 and 21. Draws 0 and 1 both leave out row 9, draw 2 leaves
  // out 17 and draw 3 leaves out 21.
  const Case cases[] = {{0, {13, 17, 21}}, {1, {13, 17, 21}}, {2, {9, 13, 21}}, {3, {9, 13, 17}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw);
    Schedule h([&](con::Rng& r) { return r.Next() % 4 == c.draw; });
    h.g->NorGuai(2, 151);
    EXPECT_EQ(h.Rows(), c.rows);
  }
}

TEST(Schedule, QuietStretches) {
  struct Case {
    int pattern, from, to;
  };
  const Case cases[] = {{1, 1301, 1499}, {2, 1301, 1499}, {3, 1301, 1499},
                        {4, 1301, 1499}, {3, 730, 829},   {0, 0, 1499}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
    Schedule h;
    // No pass runs between the calls, so an append at any t of the range, both ends included,
    // would still show in br.
    for (int t = c.from; t <= c.to; ++t) h.g->NorGuai(c.pattern, t);
    EXPECT_EQ(h.g->br, -1);
  }
}

TEST(Schedule, DrifterVolleysDrawTheirOwnSpeeds) {
  {
    Schedule h;
    h.g->NorGuai(4, 201);
    EXPECT_EQ(h.Rows(), (std::vector<int>{10, 13, 16, 19, 22}));
    for (int i = 0; i < 5; ++i) {
      EXPECT_GE(h.g->B[i].vy, 0.5f);
      // The bound is reached by the top draw of 49: 0.5 + 49 / 80 = 1.1125.
      EXPECT_LE(h.g->B[i].vy, 0.5f + 49 / 80.0f);
      EXPECT_EQ(h.g->B[i].kind, 6);
    }
  }
  // In the late volleys the speed is drawn before the row.
  Schedule h([](con::Rng& r) { return r.Next() % 50 == 49 && r.Next() % 3 == 2; });
  h.g->NorGuai(4, 761);
  ASSERT_EQ(h.g->br, 2);
  // The two chosen draws fix only the first of the three drifters, 49 giving its speed and 2 its
  // row. The other two use later draws that the seed search leaves open, so they are not checked.
  EXPECT_EQ(h.g->B[0].x, 14);
  EXPECT_EQ(h.g->B[0].y, 29);
  EXPECT_EQ(h.g->B[0].vy, 0.745f);
}

TEST(Schedule, GuaiDrifterAlwaysCrossesAtEightTenths) {
  // The first draw less 10, over 30, is the drift across rows: 0 gives -10/30, 10 gives 0 and 20
  // gives 10/30. The second draw over 30 is the speed along the row, so 24 gives 0.8.
  const float third = static_cast<float>(10 / 30.0);
  const float crossing = static_cast<float>(24 / 30.0);
  struct Case {
    const char* what;
    int p;
    Draws draws;
    float x, y, vx;
  };
  const Case cases[] = {
      {"one in fifty loses its vertical drift", 12,
       [](con::Rng& r) { return r.Next() % 21 == 0 && r.Next() % 25 == 24 && r.Next() % 50 == 0; },
       12, 29, 0},
      {"a low row is raised to 5", 3,
       [](con::Rng& r) { return r.Next() % 21 == 0 && r.Next() % 25 == 24 && r.Next() % 50 != 0; },
       5, 29, -third},
      {"a slow draw is drawn again; a deep row is cut to 30", 40,
       [](con::Rng& r) {
         // The first pair gives -5/30 and 3/30, which is too slow, so both are drawn again before
         // the draw modulo 50.
         return r.Next() % 21 == 5 && r.Next() % 25 == 3 && r.Next() % 21 == 20 &&
                r.Next() % 25 == 24 && r.Next() % 50 != 0;
       },
       30, 29, third},
      {"row 11 starts at a random column-cell", 11,
       [](con::Rng& r) {
         // Row 11 takes one more draw ahead of the speeds; leaving it out would shift the later
         // ones. Here 19 gives column-cell 10 instead of the usual 29.
         return r.Next() % 20 == 19 && r.Next() % 21 == 10 && r.Next() % 25 == 24 &&
                r.Next() % 50 != 0;
       },
       11, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule h(c.draws);
    h.g->Guai(4, c.p);
    ASSERT_EQ(h.g->br, 0);
    const Obj& o = h.g->B[0];
    EXPECT_EQ(o.kind, 6);
    EXPECT_EQ(o.x, c.x);
    EXPECT_EQ(o.y, c.y);
    EXPECT_EQ(o.vx, c.vx);
    EXPECT_EQ(o.vy, crossing);
    // The float nearest 0.8 lies just above the double 0.8, so the comparison must be made in
    // double. In kinds_test.cpp a drifter with this speed outlives the age at which one of 0.2
    // expires.
    EXPECT_GT(static_cast<double>(o.vy), 0.8);
  }
}

TEST(Schedule, RandomMonstersComeWithTheirChance) {
  struct Case {
    const char* what;
    int type, n;
    Draws draws;
    int kind, row;  // kind 0: nothing appended
  };
  // The first draw modulo n must be 0 for a monster to come, and the second gives its row.
  // Chargers and gunners take 10 plus the draw (15 gives 25), spinners 10 plus twice the draw (7
  // gives 24). With n = 1 the chance is certain but still uses up a draw, hence the test that
  // accepts any value.
  const Case cases[] = {
      {"a certain spinner on an even row", 1, 1,
       [](con::Rng& r) { return r.Next() >= 0 && r.Next() % 8 == 7; }, 2, 24},
      {"a charger", 0, 10, [](con::Rng& r) { return r.Next() % 10 == 0 && r.Next() % 16 == 0; }, 1,
       10},
      {"an aiming gunner", 3, 4,
       [](con::Rng& r) { return r.Next() % 4 == 0 && r.Next() % 16 == 15; }, 5, 25},
      {"a drifter drawn high", 4, 5,
       [](con::Rng& r) { return r.Next() % 5 == 0 && r.Next() % 75 == 0; }, 6, 5},
      {"a drifter drawn low", 4, 5,
       [](con::Rng& r) { return r.Next() % 5 == 0 && r.Next() % 75 == 74; }, 6, 30},
      {"no luck", 2, 4, [](con::Rng& r) { return r.Next() % 4 == 3; }, 0, 0},
      {"no such monster", 5, 1, [](con::Rng&) { return true; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule h(c.draws);
    h.g->MesGuai(c.type, c.n);
    if (c.kind == 0) {
      EXPECT_EQ(h.g->br, -1);
      continue;
    }
    ASSERT_EQ(h.g->br, 0);
    EXPECT_EQ(h.g->B[0].kind, c.kind);
    EXPECT_EQ(h.g->B[0].x, c.row);
  }
}

TEST(Schedule, GunnerStretchDrawsTheSortBeforeTheChance) {
  // t = 1000: a sort of 3 (rand 1), then a chance of 1 in 20, then row 15.
  Schedule h(
      [](con::Rng& r) { return r.Next() % 2 == 1 && r.Next() % 20 == 0 && r.Next() % 16 == 5; });
  h.g->NorGuai(3, 1000);
  ASSERT_EQ(h.g->br, 0);
  EXPECT_EQ(h.g->B[0].kind, 5);
  EXPECT_EQ(h.g->B[0].x, 15);
}

TEST(Schedule, SpawnersAppendWhatTheyAreAskedFor) {
  struct Case {
    std::function<void(Game&)> call;
    Obj want;  // live 0: nothing appended
  };
  // CpGuai takes place and speed from its caller, while Guai starts these at column-cell 29. The
  // negative kinds keep their number as kind and also store their row in hit. Numbers without a
  // monster must append nothing.
  const Case cases[] = {
      {[](Game& g) { g.CpGuai(4, 12, 20, -0.5f, 0.7f); },
       {.x = 12, .y = 20, .vx = -0.5f, .vy = 0.7f, .kind = 6, .live = 1}},
      {[](Game& g) { g.CpGuai(7, 12, 20, 0.5f, 1); },
       {.x = 12, .y = 20, .vx = 0.5f, .vy = 1, .kind = 11, .live = 1}},
      {[](Game& g) { g.CpGuai(8, 12, 20, 0, 1); },
       {.x = 12, .y = 20, .vy = 1, .kind = 12, .live = 1}},
      {[](Game& g) { g.CpGuai(5, 12, 20, 0, 1); }, {}},
      {[](Game& g) { g.Guai(6, 12); }, {}},
      {[](Game& g) { g.Guai(-12, 12); }, {}},
      {[](Game& g) { g.Guai(-3, 14); },
       {.x = 14, .y = 29, .vx = -1, .vy = 1, .kind = -3, .hit = 14, .live = 1}},
      {[](Game& g) { g.Guai(-8, 14); },
       {.x = 14, .y = 29, .vy = 1, .kind = -8, .hit = 14, .live = 1}},
      {[](Game& g) { g.Guai(-11, 14); },
       {.x = 14, .y = 29, .vy = 1, .kind = -11, .hit = 14, .live = 1}},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(testing::Message() << "case " << k);
    Schedule h;
    cases[k].call(*h.g);
    const Obj& want = cases[k].want;
    if (!want.live) {
      EXPECT_EQ(h.g->br, -1);
      continue;
    }
    ASSERT_EQ(h.g->br, 0);
    const Obj& o = h.g->B[0];
    EXPECT_EQ(o.x, want.x);
    EXPECT_EQ(o.y, want.y);
    EXPECT_EQ(o.vx, want.vx);
    EXPECT_EQ(o.vy, want.vy);
    EXPECT_EQ(o.kind, want.kind);
    EXPECT_EQ(o.hit, want.hit);
    EXPECT_EQ(o.live, 1);
  }
}

TEST(Schedule, ThrownDartLeavesFromAroundTheRunner) {
  // The row is drawn before the column.
  Schedule h([](con::Rng& r) { return r.Next() % 3 == 0 && r.Next() % 3 == 2; });
  // Each draw less 1 is added to the runner's place (18, 6): 0 gives row 17 and 2 gives
  // column-cell 7. Drawn in the other order, the dart would start at (19, 5). The row argument of
  // 0 plays no part.
  h.g->Guai(-1, 0);
  ASSERT_EQ(h.g->br, 0);
  EXPECT_EQ(h.g->B[0].kind, -1);
  EXPECT_EQ(h.g->B[0].x, 17);
  EXPECT_EQ(h.g->B[0].y, 7);
}

}  // namespace

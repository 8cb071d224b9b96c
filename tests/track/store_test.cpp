// The object store: appends, the front, the wind-back and the clear.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace {

using game::Obj;
using testing_support::Headless;

bool Zero(const Obj& o) {
  return o.x == 0 && o.y == 0 && o.vx == 0 && o.vy == 0 && o.kind == 0 && o.hit == 0 &&
         o.age == 0 && o.mode == 0 && o.live == 0 && o.aux == 0;
}

// Index of the first record that is not all zero, or -1.
int FirstNonZero(const game::Game& g) {
  for (int i = 0; i < game::kStoreSize; ++i)
    if (!Zero(g.B[i])) return i;
  return -1;
}

// A charger waiting far from the runner: it neither moves nor dies soon.
Obj Waiting(float row) { return Obj{.x = row, .y = 25, .kind = 1, .age = 5, .mode = 1, .live = 1}; }

// Records written with every field set, the way a busy wave leaves them.
void FillUsed(game::Game& g, int n) {
  for (int k = 0; k < n; ++k)
    g.Add(Obj{.x = 10.0f + k,
              .y = 15,
              .vx = 0.5f,
              .vy = 1,
              .kind = 1 + k % 3,
              .hit = 1,
              .age = 7,
              .mode = 2,
              .live = 1,
              .aux = 1});
}

// Nothing clears the store before the first restart: a new game must find
// every record zero, also when an earlier game filled the memory it gets.
TEST(Store, ANewGameFindsEveryRecordZero) {
  {
    Headless used;
    FillUsed(used.game(), 5000);
  }
  Headless h;
  EXPECT_EQ(h.game().br, 0);
  EXPECT_EQ(FirstNonZero(h.game()), -1);
}

TEST(Store, ClearAfterLossEmptiesItAndTheNextAppendTakesIndexZero) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  FillUsed(g, 6);
  g.bl = 2;
  g.ClearStore();
  EXPECT_EQ(g.bl, 0);
  EXPECT_EQ(g.br, -1);
  EXPECT_EQ(FirstNonZero(g), -1);

  EXPECT_EQ(g.Add(Waiting(12)), 0);
  EXPECT_EQ(g.br, 0);
  EXPECT_EQ(g.bl, 0);
}

TEST(Store, LastDeathWindsBackAndZeroesEveryRecord) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  FillUsed(g, 5);
  for (int i = 0; i < 5; ++i) g.B[i].live = 0;
  // One pass moves the front over the dead run; the Map call of the last
  // record then finds the front past the tail.
  g.ObjectPass();
  EXPECT_EQ(g.bl, 0);
  EXPECT_EQ(g.br, -1);
  EXPECT_EQ(FirstNonZero(g), -1);
}

TEST(Store, OnePassMovesTheFrontOverADeadRunToTheFirstLiveRecord) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  g.Add(Waiting(10));
  g.Add(Waiting(12));
  g.Add(Waiting(14));
  g.B[0].live = 0;
  g.B[1].live = 0;
  g.ObjectPass();
  EXPECT_EQ(g.bl, 2);
  EXPECT_EQ(g.br, 2);
  EXPECT_EQ(g.B[2].age, 6);
}

TEST(Store, RecordAppendedDuringThePassIsSteppedInTheSamePass) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  // A gunner about to fire: its beam is appended behind it.
  g.Add(Obj{.x = 10, .y = 20, .kind = 3, .age = 44, .live = 1});
  g.ObjectPass();
  ASSERT_EQ(g.br, 1);
  EXPECT_EQ(g.B[0].live, 0);
  EXPECT_EQ(g.B[1].kind, 4);
  EXPECT_EQ(g.B[1].age, 1);
  EXPECT_EQ(g.B[1].y, 29);
}

TEST(Store, RecordAppendedAfterAWindBackHasFreshFields) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  FillUsed(g, 3);
  for (int i = 0; i < 3; ++i) g.B[i].live = 0;
  g.ObjectPass();
  ASSERT_EQ(g.br, -1);

  g.Guai(0, 12);
  ASSERT_EQ(g.br, 0);
  const Obj& o = g.B[0];
  EXPECT_EQ(o.kind, 1);
  EXPECT_EQ(o.x, 12);
  EXPECT_EQ(o.y, 29);
  EXPECT_EQ(o.vx, 0);
  EXPECT_EQ(o.vy, 1);
  EXPECT_EQ(o.hit, 0);
  EXPECT_EQ(o.age, 0);
  EXPECT_EQ(o.mode, 0);
  EXPECT_EQ(o.aux, 0);
  EXPECT_EQ(o.live, 1);
}

TEST(Store, FullStoreDropsNewObjects) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  const int last = game::kStoreSize - 1;
  g.br = last;
  g.bl = last;
  // A gunner in the last record fires: its beam has nowhere to go.
  g.B[last] = Obj{.x = 10, .y = 20, .kind = 3, .age = 44, .live = 1};

  EXPECT_EQ(g.Add(Waiting(12)), -1);
  g.Guai(0, 12);
  g.CpGuai(4, 10, 29, 0, 0.7f);
  g.ObjectPass();
  EXPECT_EQ(g.br, last);
  EXPECT_EQ(g.B[last].kind, 3);
  EXPECT_EQ(g.B[last].live, 0);

  // The next pass retires the full store as usual.
  g.ObjectPass();
  EXPECT_EQ(g.br, -1);
  EXPECT_EQ(g.Add(Waiting(12)), 0);
}

TEST(Store, ObjectsCarryOverIntoTheNextWave) {
  Headless h;
  game::Game& g = h.game();
  g.ClearStore();
  for (auto& drop : g.I) drop[0] = drop[1] = -1;
  g.Add(Waiting(12));
  g.L = 0;  // no monsters of its own
  g.T = 1399;
  g.FrameLoop();
  ASSERT_EQ(g.T, 1400);
  EXPECT_EQ(g.br, 0);
  EXPECT_EQ(g.B[0].live, 1);
  EXPECT_EQ(g.B[0].age, 6);

  // The first frame of the next wave steps the same record.
  g.Win = 2;
  g.T = 0;
  g.Gd[1] = 0;  // the item schedule only rolls in this frame: nothing new comes in
  g.Frame();
  EXPECT_EQ(g.br, 0);
  EXPECT_EQ(g.B[0].live, 1);
  EXPECT_EQ(g.B[0].age, 7);
}

}  // namespace

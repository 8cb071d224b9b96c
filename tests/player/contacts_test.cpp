// Contacts between the runner and world objects.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/fixture.h"

namespace {

using game::Game;
using game::Obj;
using testing_support::Headless;

// The object under test sits at index 0 of the store; a live record behind it
// keeps the store from winding back, so the front check shows in bl.
struct Contact : Headless {
  // The store is emptied first so that the two Add calls land at indices 0 and 1, the object under
  // test first. Ren is 2 because 1 lengthens the immunity after a hit; a case that needs another
  // value sets it afterwards.
  Contact(int kind, float row, float col) {
    g->ClearStore();
    g->Ren = 2;
    g->Add(Obj{.x = row, .y = col, .kind = kind, .live = 1});
    g->Add(Obj{.x = 30, .y = 29, .kind = 1, .live = 1});
  }
  Obj& obj() { return g->B[0]; }
};

// The runner's posture and timers, and the object's struck flag.
struct State {
  float X = 18;
  int Down = 0, Killb = 0, Ren = 2, Wind = 0;
  uint8_t aux = 0;
};
struct Outcome {
  // The defaults describe a miss: no hit points lost, the object still live, nothing gained and
  // the front unmoved. A case that expects no contact can leave its outcome empty.
  float loss = 0;
  int live = 1, exp = 0, bl = 0;
  bool struck = false;
};
struct Case {
  const char* what;
  // cls goes to Pan and kind into the record, and the two can differ: a banner cell is class 1
  // with kind 99 and costs 25, while a charger, class 1 with kind 1, costs 15.
  int cls, kind;
  float dr, dc;  // the object's place relative to the runner's (X, Y)
  State st;
  Outcome out;
};

TEST(Contacts, DamageCollectionAndTheStormByClassAndPosture) {
  // 15 hit points, and the object is destroyed with a front check.
  const Outcome kHit15{.loss = 15, .live = 0, .bl = 1, .struck = true};
  // Several rows sit on either side of a limit. An orb exactly 1.5 cells away and a pickup exactly
  // 2.5 away are both left alone, so these limits are exclusive. With Ren 2, immunity holds at
  // Killb 15 and is over at 14.
  const Case cases[] = {
      {"drifter touching all three points hits once", 6, 6, 0, -0.5f, {}, kHit15},
      {"spinner touching all three points hits three times",
       2,
       2,
       0,
       -0.5f,
       {},
       {.loss = 60, .struck = true}},
      {"charger half a row below misses every box", 1, 1, 0.5f, 0, {}, {}},
      {"drifter half a row below hits the middle", 6, 6, 0.5f, 0, {}, kHit15},
      {"bouncer", 10, 10, 0, 0, {}, kHit15},
      {"roller", 12, 12, 0, 1, {}, kHit15},
      {"charger stays", 1, 1, 0, 0.5f, {}, {.loss = 15, .struck = true}},
      {"banner cell hurts 25 and stays", 1, 99, 0, 0, {}, {.loss = 25, .struck = true}},
      {"banner letter", 1, 313, 0.2f, -0.9f, {}, {.loss = 25, .struck = true}},
      {"orb at exactly 1.5", -1, -10, 0, 1.5f, {}, {}},
      {"orb within 1.5", -1, -10, 1, 0.4f, {}, {.live = 0, .exp = 2, .bl = 1}},
      {"grey orb", -1, -11, 0, -1, {}, {.live = 0, .exp = 1, .bl = 1}},
      {"pickup at exactly 2.5", -2, -9, 0, 2.5f, {}, {}},
      {"pickup within 2.5", -2, -9, 1.5f, 0.9f, {}, {.live = 0, .exp = 20, .bl = 1}},
      {"immune while Killb is 15", 6, 6, 0, 0, {.Killb = 15}, {}},
      {"hit again at Killb 14", 6, 6, 0, 0, {.Killb = 14}, kHit15},
      {"talent 1 keeps the whole immunity", 6, 6, 0, 0, {.Killb = 14, .Ren = 1}, {}},
      {"an object strikes only once", 1, 1, 0, 0, {.aux = 1}, {}},
      {"the wind destroys a struck object",
       1,
       1,
       0,
       2,
       {.Wind = 1, .aux = 1},
       {.live = 0, .exp = 2}},
      {"the wind takes a banner cell for nothing", 1, 99, 1, 1, {.Wind = 1}, {.live = 0}},
      {"the wind collects a pickup and destroys it for 2 more",
       -2,
       -9,
       0,
       2,
       {.Wind = 1},
       {.live = 0, .exp = 22, .bl = 1}},
      {"the wind destroys an orb it does not collect",
       -1,
       -10,
       0,
       2,
       {.Wind = 1},
       {.live = 0, .exp = 2}},
      {"in the air a drifter one row below misses", 6, 6, 1, -0.5f, {.X = 17}, {}},
      {"standing, a drifter one row below hits", 6, 6, 1, -0.5f, {}, kHit15},
      {"in the air a drifter one row above hits", 6, 6, -1, -0.5f, {.X = 17}, kHit15},
      {"underneath, a drifter one row below hits", 6, 6, 1, -0.5f, {.X = 22, .Down = 1}, kHit15},
      {"flipping down, nothing below counts", 6, 6, 1, -0.5f, {.X = 21, .Down = 1}, {}},
      {"jumping off the underside, nothing above counts",
       6,
       6,
       -1,
       -0.5f,
       {.X = 21, .Down = 2},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const State& st = c.st;
    const Outcome& out = c.out;
    Contact h(c.kind, st.X + c.dr, 6 + c.dc);
    Game& g = *h.g;
    g.X = st.X;
    g.Down = st.Down;
    g.Killb = st.Killb;
    g.Ren = st.Ren;
    g.Wind = st.Wind;
    h.obj().aux = st.aux;
    g.Pan(c.cls, st.X + c.dr, 6 + c.dc, 0);
    EXPECT_EQ(100 - g.Blo, out.loss);
    EXPECT_EQ(h.obj().live, out.live);
    EXPECT_EQ(g.Exp, out.exp);
    EXPECT_EQ(g.bl, out.bl);
    EXPECT_EQ(h.obj().aux != 0, out.struck || st.aux != 0);
    // A hit restarts the immunity at 20, even from 14, and anything else leaves the timer as it
    // was. The spinner's three hits still end with Killb at 20 and Kill at 1.
    EXPECT_EQ(g.Killb, out.struck ? 20 : st.Killb);
    EXPECT_EQ(g.Kill, out.struck ? 1 : 0);
  }
}

TEST(Contacts, BoltsHurtByKindAndAreRemovedWithoutMovingTheFront) {
  struct Bolt {
    int kind;
    float loss;
    int ice, drug;
  };
  const Bolt bolts[] = {
      {13, 10, 50, 0}, {14, 15, 100, 0}, {15, 20, 0, 0}, {16, 10, 50, 0}, {17, 5, 50, 100}};
  for (const Bolt& b : bolts) {
    SCOPED_TRACE(testing::Message() << "kind " << b.kind);
    Contact h(b.kind, 18, 6);
    Game& g = *h.g;
    // Starting at 50 instead of 0 tells the outcomes apart: kind 15 clears Ice to 0, kind 14
    // brings it to 100, and the other three kinds leave it at 50.
    g.Ice = 50;
    g.Pan(1, 18, 6, 0);
    EXPECT_EQ(100 - g.Blo, b.loss);
    EXPECT_EQ(g.Ice, b.ice);
    EXPECT_EQ(g.Drug, b.drug);
    EXPECT_EQ(h.obj().live, 0);
    EXPECT_EQ(h.obj().aux, 1);
    // The bolt at index 0 is dead, yet the front stays there, whereas a drifter destroyed by its
    // hit moves bl on to 1.
    EXPECT_EQ(g.bl, 0);
  }
}

// The position given is the beam's head, the right end of a strip that reaches back to the left.
// With the runner at column 6, heads at columns 10 and 14 hit, while one at 5.4 has already passed
// and one at 14.5 is still too far ahead for the strip to reach back to the runner.
TEST(Contacts, BeamHitsAlongItsStripAndKnocksTheRunnerBack) {
  struct Case {
    const char* what;
    float dr, dc;  // the head relative to the runner
    int Wind;
    float loss;
    int live;
  };
  const Case cases[] = {
      {"head ahead on the runner's row", 0, 4, 0, 25, 1},
      {"body reaching back past the runner", 0, 8, 0, 25, 1},
      {"head just behind the runner", 0, -0.6f, 0, 0, 1},
      {"head eight and a half cells ahead", 0, 8.5f, 0, 0, 1},
      {"one row below: the lower point", 1, 0, 0, 25, 1},
      {"two rows below", 2, 0, 0, 0, 1},
      {"wind within a row and a half", 1.4f, 4, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Contact h(4, 18 + c.dr, 6 + c.dc);
    Game& g = *h.g;
    g.Wind = c.Wind;
    g.Pan(4, 18 + c.dr, 6 + c.dc, 0);
    EXPECT_EQ(100 - g.Blo, c.loss);
    // A beam survives its own hit. Only the wind row expects it gone, for 2 Exp and without damage
    // to the runner.
    EXPECT_EQ(h.obj().live, c.live);
    const bool hit = c.loss > 0;
    EXPECT_EQ(g.Y, hit ? 5.5f : 6.0f);
    EXPECT_EQ(g.Vy, hit ? -1.0f : 0.0f);
    EXPECT_EQ(g.Exp, c.Wind ? 2 : 0);
  }
}

TEST(Contacts, PickupsGrantTheirPowers) {
  struct Case {
    int kind;
    void (*check)(const Game&);
  };
  const Case cases[] = {
      {-2,
       [](const Game& g) {
         EXPECT_EQ(g.Exp, 5);
         EXPECT_EQ(g.Biao, 5);
       }},
      {-3,
       [](const Game& g) {
         EXPECT_EQ(g.Fire, 300);
         EXPECT_EQ(g.Fir, 3);
         EXPECT_EQ(g.Ice, 0);
       }},
      {-4,
       [](const Game& g) {
         EXPECT_EQ(g.Water, 200);
         EXPECT_EQ(g.Ice, 40);
       }},
      // The wind starts at once, so the storm contact also takes the pickup.
      {-5,
       [](const Game& g) {
         EXPECT_EQ(g.Wind, 70);
         // The wind moves home to column 28.25, and the blast that ends it puts Ding back, to
         // 12.25 in a boss 2 wave for example.
         EXPECT_EQ(g.Ding, 28.25f);
         EXPECT_EQ(g.Ice, 0);
         EXPECT_EQ(g.Vy, 5);
         EXPECT_EQ(g.Vx, -5);
         EXPECT_EQ(g.Exp, 2);
       }},
      {-6,
       [](const Game& g) {
         EXPECT_EQ(g.Thun, 200);
         EXPECT_EQ(g.Exp, 2);
       }},
      {-7, [](const Game& g) { EXPECT_EQ(g.Magne, 300); }},
      {-8,
       [](const Game& g) {
         EXPECT_EQ(g.Ice, 0);
         EXPECT_EQ(g.Drug, 0);
       }},
      {-9, [](const Game& g) { EXPECT_EQ(g.Exp, 300); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    Contact h(c.kind, 18, 7);
    Game& g = *h.g;
    // Nonzero start values make a clearing visible: had Ice and Drug begun at 0, the zero checks
    // for kinds -3, -5 and -8 would pass even if the pickup did nothing to them.
    g.Ice = 40;
    g.Drug = 40;
    g.Blo = 90;
    g.Exp = c.kind == -9 ? 290 : 0;  // 20 more would pass the maximum of 300
    g.Up = 1;
    g.Pan(-2, 18, 7, 0);
    EXPECT_EQ(h.obj().live, 0);
    c.check(g);
  }
}

TEST(Contacts, HealingStopsAtTheMaximum) {
  // A heal is worth 20: 50 becomes 70, but 90 would become 110 and is cut to 100.
  for (auto [before, after] : {std::pair{50.0f, 70.0f}, {90.0f, 100.0f}}) {
    Contact h(-8, 18, 7);
    h.g->Blo = before;
    h.g->Pan(-2, 18, 7, 0);
    EXPECT_EQ(h.g->Blo, after);
  }
}

TEST(Contacts, ThunderPickupFlashesTheScreen) {
  Contact h(-6, 18, 7);
  std::vector<std::pair<int, uint8_t>> seen;
  // The colour is sampled inside the sleeps because the flash exists only while Pan runs; once it
  // returns, the cell is back at 0x0F.
  h.backend.on_sleep = [&](int ms) { seen.push_back({ms, h.Attr(10, 10)}); };
  h.g->Pan(-2, 18, 7, 0);
  const std::vector<std::pair<int, uint8_t>> flash = {{20, 0x1F}, {10, 0x6F}};
  EXPECT_EQ(seen, flash);
  EXPECT_EQ(h.Attr(10, 10), 0x0F);
  // The console's current attribute must be restored as well as the cells, or text drawn next
  // would take the flash colour.
  EXPECT_EQ(h.console.screen().Attr(), 0x0F);
}

}  // namespace

// Water drops, the wind and thunder blasts, poison.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"

namespace {

using game::Obj;
using testing_support::Headless;

struct Powers : Headless {
  Powers() {
    g->ClearStore();
    for (auto& drop : g->I) drop[0] = drop[1] = -1;
  }
  std::vector<std::pair<int, int>> Drops() const {
    std::vector<std::pair<int, int>> out;
    for (int k = 1; k <= 20; ++k) {
      const auto& d = g->I[(g->ib + k) % 20];
      if (d[0] != -1) out.push_back({d[0], d[1]});
    }
    return out;
  }
  // The frame on which the wind or the thunder blasts.
  void Blast(bool wind) {
    if (wind) {
      g->Wind = 5;
      g->Ball(3);
    } else {
      g->Thun = 1;
      g->Ball(4);
    }
  }
  // (ms, attribute of the top-left cell) of every sleep.
  std::vector<std::pair<int, int>> sleeps;
  void RecordSleeps() {
    backend.on_sleep = [this](int ms) { sleeps.push_back({ms, console.screen().At(0, 0).attr}); };
  }
};

TEST(Water, TheLastFrameSendsAWaveOfThirteenDrops) {
  using Drops = std::vector<std::pair<int, int>>;
  struct Case {
    float row;
    Drops wave, after_first_move;
  };
  const Case cases[] = {
      {18,
       {{12, 1}, {13, 1}, {14, 2}, {15, 2}, {16, 3}, {17, 3}, {18, 4}, {19, 3}, {20, 3}, {21, 2}, {22, 2}, {23, 1}, {24, 1}},
       {{12, 2}, {13, 2}, {14, 3}, {15, 3}, {16, 4}, {17, 4}, {18, 5}, {19, 4}, {20, 4}, {21, 3}, {22, 3}, {23, 2}, {24, 2}}},
      // Under the line the lowest drop, on row 28, is gone in its first move.
      {22,
       {{16, 1}, {17, 1}, {18, 2}, {19, 2}, {20, 3}, {21, 3}, {22, 4}, {23, 3}, {24, 3}, {25, 2}, {26, 2}, {27, 1}, {28, 1}},
       {{16, 2}, {17, 2}, {18, 3}, {19, 3}, {20, 4}, {21, 4}, {22, 5}, {23, 4}, {24, 4}, {25, 3}, {26, 3}, {27, 2}}},
  };
  for (const Case& c : cases) {
    Powers h;
    game::Game& g = h.game();
    g.X = c.row;
    g.Y = 6.25f;
    g.T = 1;
    g.Water = 1;
    g.ib = 17;
    g.BallWater();
    std::vector<std::pair<int, int>> wave;
    for (int k = 1; k <= 13; ++k) wave.push_back({g.I[(17 + k) % 20][0], g.I[(17 + k) % 20][1]});
    EXPECT_EQ(wave, c.wave) << c.row;
    EXPECT_EQ(g.ib, 10);
    g.Gd[1] = 0;
    g.RandGood();
    EXPECT_EQ(h.Drops(), c.after_first_move) << c.row;
  }
}

TEST(Water, DropsLeaveEveryFourthFrameOnRowsAroundTheRunner) {
  Powers h;
  game::Game& g = h.game();
  g.X = 18;
  g.Y = 6.25f;
  g.Water = 200;
  std::vector<std::pair<int, int>> started;  // (T, row)
  for (g.T = 1; g.T <= 24; ++g.T) {
    const int ib = g.ib;
    g.BallWater();
    if (g.ib != ib) started.push_back({g.T, g.I[g.ib][0]});
    if (g.T % 12 == 9) {
      EXPECT_EQ(g.I[g.ib][0], 20) << "the drop of frame " << g.T - 1 << " moves down";
    }
  }
  EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{4, 17}, {8, 19}, {12, 16}, {16, 18}, {20, 17}, {24, 19}}));
  EXPECT_EQ(g.I[g.ib][1], 4);
}

TEST(Water, ADropOnTheGroundLineMendsItAsItMoves) {
  Powers h;
  game::Game& g = h.game();
  g.Setpos(20, 0);
  g.Put(std::string(60, '='));
  g.I[0][0] = 20;
  g.I[0][1] = 5;
  g.I[1][0] = 21;
  g.I[1][1] = 5;
  g.Gd[1] = 0;
  g.RandGood();
  g.Gd[1] = 0;
  g.RandGood();
  EXPECT_EQ(h.Line(20), std::string(14, '=') + "■" + std::string(44, '='));
  EXPECT_EQ(h.Line(21), std::string(14, ' ') + "■");
  // Past column-cell 28 a drop is gone.
  g.I[0][1] = 28;
  g.Gd[1] = 0;
  g.RandGood();
  EXPECT_EQ(g.I[0][0], -1);
  EXPECT_EQ(g.I[0][1], -1);
}

TEST(Water, ADropStrikesWhatIsInItsBandAnywhereToItsLeft) {
  struct Case {
    float row, col;
    int kind;
    bool hit;
  };
  const Case cases[] = {
      {16.9f, 2, 1, true},    // far to the left, just inside the band
      {17, 2, 1, false},      // two rows off
      {13.1f, 12, 1, true},   // two cells to the right
      {15, 12.5f, 1, false},  // more than two cells to the right
      {15, 8, -3, false},     // pickups are safe
      {15, 8, 113, true},     // banner cells are not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " kind " << c.kind);
    Powers h;
    game::Game& g = h.game();
    g.I[3][0] = 15;
    g.I[3][1] = 10;
    g.Add(Obj{.x = c.row, .y = c.col, .kind = c.kind, .mode = 1, .live = 1});
    const int exp = g.Exp;
    g.ObjectPass();
    EXPECT_EQ(g.B[0].live, c.hit ? 0 : 1);
    EXPECT_EQ(g.I[3][0], c.hit ? -1 : 15);
    EXPECT_EQ(g.Exp - exp, c.hit ? 2 : 0);
  }
}

// The store of a blast test: one record of each sort.
const int kKinds[] = {1, 2, 4, 6, 9, 13, 17, 98, 99, 113, -1, -3, -10, -11, -13};

TEST(Blasts, WindAndThunderFlashWipeTheMonstersAndMendTheGround) {
  struct Case {
    bool wind;
    int flash;
  };
  for (Case c : {Case{true, 0x3F}, Case{false, 0x9F}}) {
    SCOPED_TRACE(c.wind ? "wind" : "thunder");
    Powers h;
    game::Game& g = h.game();
    h.RecordSleeps();
    g.Add(Obj{.x = 10, .y = 10, .kind = 1});
    g.B[0].live = 0;  // a dead record at the front is passed over
    for (int kind : kKinds) g.Add(Obj{.x = 10, .y = 10, .kind = kind, .live = 1});
    g.Setpos(5, 5);
    g.Put("junk");
    g.Lv = 2;
    g.Exp = 40;
    h.Blast(c.wind);
    EXPECT_EQ(h.sleeps, (std::vector<std::pair<int, int>>{{20, c.flash}, {10, 0x6F}}));
    EXPECT_EQ(h.console.screen().Attr(), 0x0F);
    for (int i = 1; i <= g.br; ++i)
      EXPECT_EQ(g.B[i].live, g.B[i].kind > 0 ? 0 : 1) << "kind " << g.B[i].kind;
    EXPECT_EQ(g.Exp, 40);
    EXPECT_EQ(h.Line(5), "");
    EXPECT_EQ(h.Line(20), std::string(60, '='));
    EXPECT_EQ(h.Attr(20, 0), 0x0F);
  }
}

TEST(Blasts, TheBossLosesHitPointsAndItsAttack) {
  struct Case {
    int boss;
    bool wind;
    float ding;
  };
  for (Case c : {Case{1, true, 6.25f}, {2, true, 12.25f}, {3, false, 28.25f}, {6, true, 6.25f},
                 {0, true, 6.25f}, {2, false, 28.25f}}) {
    SCOPED_TRACE(testing::Message() << "boss " << c.boss << (c.wind ? " wind" : " thunder"));
    Powers h;
    game::Game& g = h.game();
    g.Boss = c.boss;
    g.Lv = 3;
    g.Bblo = 1000;
    g.Ding = 28.25f;
    g.Bwhat1 = g.Bwhat2 = g.Bwhat3 = 4;
    g.Bgo1[1] = g.Bgo2[1] = g.Bgo3[1] = 9;
    g.Bvy1 = g.Bvy2 = g.Bvy3 = 1;
    h.Blast(c.wind);
    EXPECT_EQ(g.Bblo, c.boss != 0 ? 1000 - 28 : 1000);
    EXPECT_EQ(g.Ding, c.ding);
    const int what[] = {g.Bwhat1, g.Bwhat2, g.Bwhat3};
    const int go[] = {g.Bgo1[1], g.Bgo2[1], g.Bgo3[1]};
    const float vy[] = {g.Bvy1, g.Bvy2, g.Bvy3};
    for (int b = 1; b <= 3; ++b) {
      const bool reset = b == c.boss;
      EXPECT_EQ(what[b - 1], reset ? 0 : 4) << b;
      EXPECT_EQ(go[b - 1], reset ? 0 : 9) << b;
      EXPECT_EQ(vy[b - 1], reset ? 0 : 1) << b;
    }
  }
}

// A frame-by-frame run on the headless console.
struct FrameRun : Powers {
  FrameRun() {
    game::Game& w = game();
    w.code = "hold on 1";  // immortal
    w.Restart();
    w.L = 0;  // no monsters
    w.Blomax = 100;
    w.Blo = 100;
  }
  // Frames until the item schedule's roll is drawn; nothing comes from it.
  void Frame() {
    g->Gd[1] = 0;
    g->Frame();
  }
  int Blasts() const {
    int n = 0;
    for (auto [ms, attr] : sleeps) n += ms == 20 && (attr == 0x3F || attr == 0x9F);
    return n;
  }
};

TEST(Wind, DashRightBlastAndReturnHomeInABoss2Wave) {
  FrameRun h;
  game::Game& g = h.game();
  h.RecordSleeps();
  g.Win = 1;
  g.Boss = 2;
  g.Bblo = 1000;
  g.Ding = 12.25f;
  g.Y = 12.25f;
  g.Guai(-5, 18);
  g.B[0].vx = 0;
  g.B[0].y = 14;  // on the runner after its first step
  std::vector<float> ys;
  for (int frame = 1; frame <= 90; ++frame) {
    h.Frame();
    ys.push_back(g.Y);
    if (frame == 1) {
      EXPECT_EQ(g.Wind, 70) << "collected in the first frame";
    }
    if (frame >= 2 && frame <= 66) {
      EXPECT_EQ(h.Blasts(), 0) << frame;
    }
  }
  EXPECT_EQ(h.Blasts(), 1);
  // 65 frames on the way or at the right edge, then back home.
  for (int frame = 4; frame <= 67; ++frame) EXPECT_GE(ys[frame - 1], 27.5f) << frame;
  // The last four frames dash back left at 5 cells a frame or more.
  for (int frame = 68; frame <= 71; ++frame) EXPECT_LE(ys[frame - 1], ys[frame - 2] - 4.999f) << frame;
  EXPECT_EQ(g.Ding, 12.25f);
  EXPECT_NEAR(ys.back(), 12.25f, 1.5f);
  EXPECT_EQ(g.Wind, 0);
}

TEST(Thunder, ANewPickupBeforeTheLastFramePostponesTheBlast) {
  FrameRun h;
  game::Game& g = h.game();
  h.RecordSleeps();
  g.Thun = 3;
  h.Frame();
  h.Frame();  // Ball(4) has seen 3 and 2
  g.Thun = 200;  // collected again
  for (int k = 0; k < 199; ++k) h.Frame();
  EXPECT_EQ(h.Blasts(), 0);
  EXPECT_EQ(g.Thun, 1);
  h.Frame();
  EXPECT_EQ(h.Blasts(), 1);
  EXPECT_EQ(g.Thun, 0);
}

TEST(Poison, HitPointsFallOnEveryTenthFrameInsteadOfRising) {
  FrameRun h;
  game::Game& g = h.game();
  g.Drug = 35;
  g.Blo = 50;
  std::vector<float> blo;
  for (int k = 0; k < 40; ++k) {
    h.Frame();
    blo.push_back(g.Blo);
  }
  for (int t = 1; t <= 35; ++t) EXPECT_EQ(blo[t - 1], 50 - t / 10) << "T " << t;
  // The poison is over: regeneration again, 0.15 a frame.
  EXPECT_EQ(g.Drug, 0);
  EXPECT_NEAR(blo[39], 47 + 0.15 * 5, 1e-3);
}

}  // namespace

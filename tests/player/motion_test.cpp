// The runner's motion step: jumps, flips, hover, drift, push, clamps, landing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

constexpr float kTol = 1e-4f;  // the worked rows are rounded to a few decimals

struct RunnerMotion : ::testing::Test {
  Headless h;
  game::Game& g = h.game();
  void SetUp() override {
    g.Ding = 6.25f;
    g.Y = 6.25f;
  }
  // One frame's motion step, with the frame counter advanced as the loop does.
  void Step() {
    g.T += 1;
    g.MovePlayer();
  }
};

bool Landed(const game::Game& g) {
  return g.Up == 0 && g.Vx == 0 && g.Down != 2 && (g.X == 18 || g.X == 22);
}

TEST_F(RunnerMotion, JumpsFlipsAndHoverFollowTheirTrajectories) {
  struct Case {
    const char* name;
    float x, vx;
    int up, down, upt, ice;
    std::vector<float> path;  // X after each frame from the first (a prefix)
    float peak;               // row farthest from the landing row; 0 when not checked
    int land_frame;
    float land_row;
  };
  std::vector<float> hover = {15, 14.25f, 13.75f};
  hover.insert(hover.end(), 28, 13.5f);  // frames 4 to 31 hold the height
  const Case cases[] = {
      {"single jump",
       18,
       2,
       1,
       0,
       0,
       0,
       {16, 14.35f, 13.05f, 12.1f, 11.5f, 11.25f, 11.35f, 11.8f, 12.6f, 13.75f, 15.25f, 17.1f, 18},
       11.25f,
       13,
       18},
      {"slowed jump", 18, 2, 1, 0, 0, 1, {17}, 11.775f, 24, 18},
      {"anti-gravity jump", 22, -1.7f, 0, 2, 0, 0, {23.7f, 25.05f}, 27, 11, 22},
      {"hover", 16, 1, 3, 0, 30, 0, hover, 13.5f, 36, 18},
      {"flip down", 18, -7, 0, 1, 0, 0, {22}, 0, 1, 22},
      {"flip up", 22, 7, 0, 0, 0, 0, {18}, 0, 1, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless fresh;
    game::Game& r = fresh.game();
    r.Ding = r.Y = 6.25f;
    r.X = c.x;
    r.Vx = c.vx;
    r.Up = c.up;
    r.Down = c.down;
    r.Upt = c.upt;
    r.Ice = c.ice;
    std::vector<float> rows;
    int frame = 0;
    while (frame < 100) {
      r.T += 1;
      r.MovePlayer();
      rows.push_back(r.X);
      ++frame;
      if (Landed(r)) break;
    }
    EXPECT_EQ(frame, c.land_frame);
    EXPECT_EQ(r.X, c.land_row);
    for (size_t i = 0; i < c.path.size() && i < rows.size(); ++i)
      EXPECT_NEAR(rows[i], c.path[i], kTol) << "frame " << i + 1;
    if (c.peak != 0) {
      float peak = c.land_row;
      for (float x : rows)
        if (std::fabs(x - c.land_row) > std::fabs(peak - c.land_row)) peak = x;
      EXPECT_NEAR(peak, c.peak, kTol);
    }
  }
}

TEST_F(RunnerMotion, ClampsActBeforeTheIntegration) {
  struct Case {
    float x, y, vx, vy;
    float want_x, want_y, want_vy;
  } cases[] = {
      {2, 6.25f, 0.5f, 0, 2.5f, 6.25f, 0},  // above row 3: back to 3, Vx kept
      {10, 0.5f, 0, -0.5f, 10, 1, 0},       // left edge: Y 1, Vy 0
      {10, 29.5f, 0, 0.3f, 10, 29, 0},      // right edge
      {10, 29, 0, 0.5f, 10, 29.5f, 0.45f},  // the same step may carry it past
  };
  for (const auto& c : cases) {
    g.X = c.x;
    g.Y = c.y;
    g.Vx = c.vx;
    g.Vy = c.vy;
    g.Up = 1;  // airborne: no drift or push to blur the clamp
    g.Down = 0;
    g.T = 0;
    Step();
    EXPECT_NEAR(g.X, c.want_x, kTol) << c.x << "," << c.y;
    EXPECT_EQ(g.Y, c.want_y) << c.x << "," << c.y;
    EXPECT_NEAR(g.Vy, c.want_vy, kTol) << c.x << "," << c.y;
  }
}

TEST_F(RunnerMotion, HomeDriftSwaysAroundDing) {
  struct Case {
    const char* name;
    int wind, ice, up;
    std::vector<float> ys;  // Y after frames 1, 2, ...
  } cases[] = {
      {"at rest", 0, 0, 0, {6.25f, 6.25f, 5.75f, 5.75f, 5.75f, 6.25f, 6.25f, 6.25f, 5.75f}},
      {"in the wind", 10, 0, 0, {5.75f, 6.25f, 5.75f, 6.25f, 5.75f, 6.25f}},
      {"slowed", 0, 1, 0, {6.25f, 6.25f, 6, 6, 6, 6.25f, 6.25f}},
      {"slowed in the wind", 10, 1, 0, {6.25f, 6.25f, 6, 6, 6, 6.25f}},
      {"jumping", 0, 0, 1, {6.25f, 6.25f, 6.25f, 6.25f, 6.25f, 6.25f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.X = c.up ? 10 : 18;
    g.Vx = c.up ? 3 : 0;
    g.Vy = 0;
    g.Y = 6.25f;
    g.Up = c.up;
    g.Down = 0;
    g.Wind = c.wind;
    g.Ice = c.ice;
    g.T = 0;
    for (size_t i = 0; i < c.ys.size(); ++i) {
      Step();
      EXPECT_EQ(g.Y, c.ys[i]) << "frame " << i + 1;
    }
  }
}

TEST_F(RunnerMotion, ReturnPushBringsTheRunnerHome) {
  struct Case {
    const char* name;
    int wind;
    float y;
    float ys[4], vys[4];  // after frames 1 to 4
  } cases[] = {
      {"right of home", 0, 8.25f, {8.25f, 7.75f, 6.75f, 6.75f}, {-0.5f, -0.5f, 0, 0}},
      {"right of home in the wind", 10, 8.25f, {7.75f, 7.75f, 7.25f, 7.25f}, {0, 0, 0, 0}},
      {"left of home", 0, 4.25f, {4.25f, 4.75f, 5.25f, 5.7f}, {0.5f, 0.5f, 0.45f, 0.4f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.X = 18;
    g.Vx = g.Vy = 0;
    g.Up = g.Down = 0;
    g.Y = c.y;
    g.Wind = c.wind;
    g.T = 0;
    for (int i = 0; i < 4; ++i) {
      Step();
      EXPECT_NEAR(g.Y, c.ys[i], kTol) << "frame " << i + 1;
      EXPECT_NEAR(g.Vy, c.vys[i], kTol) << "frame " << i + 1;
    }
  }
}

TEST_F(RunnerMotion, LandingRepaintsTheGroundLineUnderTheRunner) {
  struct Case {
    const char* rule;
    float x, vx, y;
    int up, down;
    float want_x;
    int want_down, col;  // console column where "==========" starts
  } cases[] = {
      {"jump falls back", 17.5f, -1, 6.25f, 1, 0, 18, 0, 7},
      {"jump out of the anti-gravity jump", 24, 2, 6.25f, 1, 0, 18, 0, 7},  // on top at once
      {"flip up", 22, 7, 10.5f, 0, 0, 18, 0, 16},
      {"flip down", 18, -7, 6.5f, 0, 1, 22, 1, 8},
      {"anti-gravity jump returns", 22.5f, 1, 6.25f, 0, 2, 22, 1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    Headless fresh;
    game::Game& r = fresh.game();
    r.Ding = 6.25f;
    r.X = c.x;
    r.Vx = c.vx;
    r.Vy = 0.1f;
    r.Y = c.y;
    r.Up = c.up;
    r.Down = c.down;
    r.Upt = 5;  // landing keeps the hover frames
    r.T = 1;
    r.MovePlayer();
    EXPECT_EQ(r.X, c.want_x);
    EXPECT_EQ(r.Down, c.want_down);
    EXPECT_EQ(r.Up, 0);
    EXPECT_EQ(r.Vx, 0);
    EXPECT_EQ(r.Vy, 0);
    EXPECT_EQ(r.Upt, 5);
    EXPECT_EQ(fresh.Line(20), std::string(c.col, ' ') + "==========");
  }
}

TEST_F(RunnerMotion, HoverEndErasesTheSpriteWhileItStillHovers) {
  // The erase must run with Upt still 1: the jumping posture's erase would
  // leave the leftmost leg of the hover behind.
  struct Case {
    int ice, t;
    int want_upt;
    bool erased;
  } cases[] = {
      {0, 1, 0, true},
      {1, 1, 1, false},  // slowed: odd frames neither erase nor count
      {1, 2, 0, true},
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 13.5f;
    r.Y = 6;
    r.Up = 3;
    r.Upt = 1;
    r.Ice = c.ice;
    r.MapPlayer(0, 0);
    ASSERT_EQ(fresh.Text(15, 9, 4), "╱ >");
    r.T = c.t;
    r.MovePlayer();
    EXPECT_EQ(r.Upt, c.want_upt) << c.ice << "," << c.t;
    EXPECT_EQ(fresh.Line(14).empty() && fresh.Line(15).empty(), c.erased) << c.ice << "," << c.t;
  }
}

}  // namespace

// The runner's sprite and the auras: postures, colours, legs, and the erase pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using testing_support::Headless;
using Picture = std::vector<std::string>;

// Every non-blank line as "line@first-column text" (trailing blanks dropped).
Picture Drawn(const Headless& h) {
  // An empty result means the whole screen is blank, so a comparison with Picture{} catches a
  // stray glyph on any line.
  Picture out;
  for (int l = 0; l < con::kLines; ++l) {
    // Finds the first column that holds something. If c reaches kCols the line is blank and adds
    // no entry.
    int c = 0;
    while (c < con::kCols && h.console.screen().At(l, c).ch == U' ') ++c;
    if (c == con::kCols) continue;
    std::string text = h.Text(l, c, con::kCols - c);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Text skips continuation cells, so a double-width glyph is one character here but takes two
    // columns. Only the column after "@" is a true screen position.
    out.push_back(std::to_string(l) + "@" + std::to_string(c) + " " + text);
  }
  return out;
}

struct RunnerSprite : ::testing::Test {
  Headless h;
  // Must stay below h: members are built in declaration order, and this reference binds to the
  // game h owns.
  game::Game& g = h.game();
  void SetUp() override {
    g.X = 18;
    g.Y = 6;  // console column 12
    g.T = 0;
  }
  // A first argument of 0 draws and -1 erases. k goes through as the second argument, which the
  // colour test uses for the hurt colour.
  void Draw(int k = 0) { g.MapPlayer(0, k); }
  void Erase() { g.MapPlayer(-1, 0); }
};

TEST_F(RunnerSprite, PostureFollowsTheRowAndTheEraseCoversIt) {
  struct Case {
    float x;
    int upt;
    Picture want;
  } cases[] = {
      {19, 0, {"18@12 ●", "19@10 ━/", "20@10 ┛╲"}},  // on top
      {17, 0, {"16@12 ●", "17@10 ━/", "18@10 ┛╲"}},  // on top
      {19.5f, 0, {}},                                // crossing the line
      {20, 0, {}},
      {21, 0, {"20@10 ┓╱", "21@10 ━\\", "22@12 ●"}},  // underneath
      {23, 0, {"22@10 ┓╱", "23@10 ━\\", "24@12 ●"}},
      {23.5f, 0, {"23@11 │>", "24@10 ━ ●"}},  // low air
      {16.9f, 4, {"17@10 ━ ●", "18@9 ╱ >"}},  // hovering
      {16.9f, 0, {"17@10 ━ ●", "18@11 │>"}},  // high air
  };
  for (const auto& c : cases) {
    // A new game per case keeps glyphs left by a failed erase out of the next case.
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = c.x;
    r.Y = 6;
    r.Upt = c.upt;
    r.T = 0;
    r.MapPlayer(0, 0);
    EXPECT_EQ(Drawn(fresh), c.want) << c.x << "," << c.upt;
    r.MapPlayer(-1, 0);
    EXPECT_EQ(Drawn(fresh), Picture{}) << c.x << "," << c.upt;
  }
}

TEST_F(RunnerSprite, EraseWritesBlanksEvenOnTheGroundLine) {
  g.Setpos(20, 0);
  g.Put(std::string(60, '='));
  g.X = 21;  // the legs hang on line 20
  Draw();
  Erase();
  EXPECT_EQ(h.Line(20), std::string(10, '=') + "    " + std::string(46, '='));
}

// The erase takes its shape from the current state, not from what was drawn. Hovering legs start
// at column 9 and jumping legs further right, so changing Upt between the two calls leaves the
// glyph in column 9.
TEST_F(RunnerSprite, HoverEndLeavesTheLegTipWhenErasedAsAJump) {
  g.X = 13;
  g.Upt = 1;
  Draw();
  g.Upt = 0;  // the count ran out before the erase
  Erase();
  EXPECT_EQ(Drawn(h), Picture{"14@9 ╱"});
}

// Without wind the expected legs fit a ten-frame cycle split 0-2, 3-5 and 6-9: T = 12 gives 2 and
// the first pose, T = 19 gives 9 and the third. With wind they fit a three-frame cycle: T = 7
// gives 1, the second pose.
TEST_F(RunnerSprite, LegsStrideByFrameAndFasterInTheWind) {
  struct Case {
    float x;
    int t, wind;
    const char* legs;
  } cases[] = {
      {18, 2, 0, "┛╲"},  {18, 3, 0, "┦"},  {18, 5, 0, "┦"},   {18, 6, 0, "╯>"},
      {18, 19, 0, "╯>"}, {18, 3, 9, "┛╲"}, {18, 4, 9, "┦"},   {18, 5, 9, "╯>"},
      {22, 12, 0, "┓╱"}, {22, 14, 0, "┪"}, {22, 17, 0, "╮>"}, {22, 7, 9, "┪"},
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = c.x;
    r.Y = 6;
    r.T = c.t;
    r.Wind = c.wind;
    r.MapPlayer(0, 0);
    // The legs are on X + 1 above the ground line (18 gives 19) and on X - 1 below it (22 gives
    // 21).
    std::string legs = fresh.Text(c.x == 18 ? 19 : 21, 10, 4);
    while (!legs.empty() && legs.back() == ' ') legs.pop_back();
    EXPECT_EQ(legs, c.legs) << c.x << " T=" << c.t << " wind=" << c.wind;
  }
}

TEST_F(RunnerSprite, ColourRulesLastOneWins) {
  struct Case {
    const char* name;
    // Each case names only the fields it changes. Designated initializers must follow this
    // declaration order, so a new field has to be placed to suit the existing cases.
    int ren = 1, drug = 0, ice = 0, li = 0, killb = 0, wind = 0, thun = 0, t = 0, k = 0;
    uint8_t attr = 0;
  } cases[] = {
      {.name = "talent 1", .attr = 0x0F},
      {.name = "talent 2", .ren = 2, .attr = 0x06},
      {.name = "talent 3", .ren = 3, .attr = 0x0B},
      {.name = "talent 4", .ren = 4, .attr = 0x0D},
      {.name = "talent 5", .ren = 5, .attr = 0x0C},
      {.name = "talent 6", .ren = 6, .attr = 0x0A},
      {.name = "talent 7", .ren = 7, .attr = 0x0F},
      {.name = "poison over talent", .ren = 3, .drug = 9, .attr = 0x05},
      {.name = "slow over poison", .drug = 9, .ice = 9, .attr = 0x09},
      {.name = "hurt over slow", .ice = 9, .k = 1, .attr = 0x04},
      {.name = "only index 1 hurts", .k = 3, .attr = 0x0F},
      {.name = "blink over hurt", .ice = 9, .li = 5, .k = 1, .attr = 0x0E},
      {.name = "invulnerable, T mod 4 = 1", .killb = 5, .t = 1, .attr = 0x08},
      {.name = "invulnerable, T mod 4 = 2", .killb = 5, .t = 2, .attr = 0x0F},
      {.name = "invulnerable over blink", .li = 5, .killb = 5, .t = 4, .attr = 0x08},
      {.name = "no invulnerable blink for talent 2", .ren = 2, .killb = 5, .attr = 0x06},
      {.name = "wind, T mod 4 = 0", .li = 5, .wind = 9, .t = 0, .attr = 0x0B},
      {.name = "wind, T mod 4 = 2", .li = 5, .wind = 9, .t = 2, .attr = 0x0F},
      {.name = "thunder over wind", .wind = 9, .thun = 9, .t = 1, .attr = 0x0B},
      {.name = "thunder, T mod 4 = 3", .thun = 9, .t = 3, .attr = 0x09},
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 18;
    r.Y = 6;
    r.Ren = c.ren;
    r.Drug = c.drug;
    r.Ice = c.ice;
    r.Li = c.li;
    r.Killb = c.killb;
    r.Wind = c.wind;
    r.Thun = c.thun;
    r.T = c.t;
    r.MapPlayer(0, c.k);
    EXPECT_EQ(fresh.Attr(17, 12), c.attr) << c.name;  // the head
    EXPECT_EQ(fresh.Attr(18, 10), c.attr) << c.name;  // the body
  }
}

TEST_F(RunnerSprite, ThunderBoxSurroundsTheRunner) {
  g.Thun = 9;
  g.T = 2;
  Draw();
  EXPECT_EQ(Drawn(h),
            (Picture{"16@10 ▄▄", "17@8 █  ●█", "18@7 ▌ ━/   ▌", "19@8 █┛╲█", "20@10 ▄▄"}));
  EXPECT_EQ(h.Attr(16, 10), 0x09);  // in the runner's colour
  Erase();
  EXPECT_EQ(Drawn(h), Picture{"20@7 ============"});
}

TEST_F(RunnerSprite, MagnetStarFlashesTwoFramesInSeven) {
  struct Case {
    int t;
    bool star;
  } cases[] = {{0, true}, {1, true}, {2, false}, {6, false}, {7, true}, {8, true}};
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 18;
    r.Y = 6;
    r.Magne = 9;
    r.T = c.t;
    r.MapPlayer(0, 0);
    // The star takes the place of the arm at column 12. It is double width, so two columns read
    // back as one character, while the arm reads back with a blank after it.
    EXPECT_EQ(fresh.Text(18, 12, 2), c.star ? "★" : "/ ") << c.t;
    if (c.star) {
      EXPECT_EQ(fresh.Attr(18, 12), 0x0E) << c.t;
    }
  }
}

TEST_F(RunnerSprite, WindStreaksTrailBehindTheRunner) {
  struct Case {
    int t, wind;
    const char* rows[3];  // lines 19, 18, 17 (X + 1, X, X - 1) from column 2
    uint8_t attr;
  } cases[] = {
      {0, 9, {"----  --", "-  --- -", "--- - --"}, 0x0B},
      {3, 9, {"------  ", " --  ---", "----- - "}, 0x0F},
      {4, 9, {"  ------", "-- --  -", "- ----- "}, 0x0F},
      {7, 9, {"--  ----", " --- -- ", "- - ----"}, 0x0B},  // T mod 6 = 1
      {0, 1, {"        ", "        ", "        "}, 0},     // last frame of the power
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 18;
    r.Y = 6;
    r.Wind = c.wind;
    r.T = c.t;
    r.MapPlayer(0, 0);
    // i counts upwards from the line below the body: 19, 18, 17.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fresh.Text(19 - i, 2, 8), c.rows[i]) << c.t;
    // An attr of 0 marks the case without streaks, where there is no colour to check.
    if (c.attr) {
      EXPECT_EQ(fresh.Attr(19, 2), c.attr) << c.t;
    }
    r.MapPlayer(-1, 0);  // erased down to Wind = 1, with the ground line put back
    EXPECT_EQ(Drawn(fresh), Picture{"20@2 ========"}) << c.t;
  }
}

// T = 5 and T = 19 give the same picture but T = 0 and T = 14 do not, so the drops do not simply
// repeat every 14 frames.
TEST_F(RunnerSprite, WaterDropsFollowTheFrameCount) {
  struct Case {
    int t;
    Picture want;
  } cases[] = {
      {0, {"8@6 ■", "9@7 ■", "10@10 ━ ●", "11@5 ■    │>", "12@6 ■"}},
      {14, {"8@6 ■", "9@5 ■", "10@10 ━ ●", "11@6 ■   │>", "12@5 ■"}},
      {5, {"8@6 ■", "10@4 ■■  ━ ●", "11@11 │>", "12@6 ■"}},
      {19, {"8@6 ■", "10@4 ■■  ━ ●", "11@11 │>", "12@6 ■"}},
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 10;  // high in the air, clear of the drops
    r.Y = 6;
    r.Water = 9;
    r.T = c.t;
    r.MapPlayer(0, 0);
    EXPECT_EQ(Drawn(fresh), c.want) << c.t;
    EXPECT_EQ(fresh.Attr(8, 6), 0x0B) << c.t;
    r.MapPlayer(-1, 0);
    EXPECT_EQ(Drawn(fresh), Picture{"20@2 ========"}) << c.t;
  }
}

// The orbs are added in a fixed order: beside the body, beside the legs, then behind the head.
// They use the same glyph as the head, so the first line shows two only at Fir = 3.
TEST_F(RunnerSprite, FireShowsOneOrbPerCharge) {
  struct Case {
    int fir;
    Picture want;
  } cases[] = {
      {0, {"17@12 ●", "18@10 ━/", "19@10 ┦"}},
      {1, {"17@12 ●", "18@10 ━/ ●", "19@10 ┦"}},
      {2, {"17@12 ●", "18@10 ━/ ●", "19@10 ┦●"}},
      {3, {"17@10 ●●", "18@10 ━/ ●", "19@10 ┦●"}},
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 18;
    r.Y = 6;
    r.Fire = 9;
    r.Fir = c.fir;
    r.T = 4;  // short-stride legs leave room for the lower orb
    r.MapPlayer(0, 0);
    EXPECT_EQ(Drawn(fresh), c.want) << c.fir;
    r.MapPlayer(-1, 0);  // no orb or not, the ground line is put back
    EXPECT_EQ(Drawn(fresh), Picture{"20@10 ======"}) << c.fir;
  }
  g.Fire = 9;
  g.Fir = 1;
  g.T = 1;
  Draw();
  EXPECT_EQ(h.Attr(18, 14), 0x0C);  // red in the first half of every six frames
  // The second Draw needs no erase, since the runner has not moved and the orb is written over the
  // same cell.
  g.T = 4;
  Draw();
  EXPECT_EQ(h.Attr(18, 14), 0x0E);
}

TEST_F(RunnerSprite, AuraErasesRestoreTheGroundLineFromAnyRow) {
  struct Case {
    int game::Game::*power;
    const char* restored;
  } cases[] = {
      {&game::Game::Thun, "20@7 ============"},
      {&game::Game::Wind, "20@2 ========"},
      {&game::Game::Water, "20@2 ========"},
      {&game::Game::Fire, "20@10 ======"},
  };
  for (const auto& c : cases) {
    Headless fresh;
    game::Game& r = fresh.game();
    r.X = 5;
    r.Y = 6;
    // The member pointer switches on one power per case, so the restored stretch can only come
    // from that aura.
    r.*c.power = 3;
    r.MapPlayer(-1, 0);
    EXPECT_EQ(Drawn(fresh), Picture{c.restored}) << c.restored;
  }
}

TEST_F(RunnerSprite, RunnerAboveTheScreenIsNeitherDrawnNorErased) {
  g.X = -1;
  g.Thun = g.Wind = g.Water = g.Fire = 9;
  g.Fir = 3;
  g.Map(0, 0);
  g.Map(-1, 0);
  EXPECT_EQ(Drawn(h), Picture{});
}

}  // namespace

// The arrow keys: left/right nudges, up and down presses per talent, latches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using con::Key;
using testing_support::Headless;

TEST(JumpInput, LeftRightSpeedShrinksAwayFromHome) {
  // The rows fit a speed of 0.5 - 0.075 * |Y - Ding|, negated for the left key. Two cells away
  // gives 0.5 - 0.15 = 0.35; ten cells away gives 0.5 - 0.75 = -0.25, which is why the right key
  // then moves the runner left.
  struct Case {
    float ding, y;
    bool left, right;
    float want_vy;
  } cases[] = {
      {6.25f, 6.25f, true, false, -0.5f},
      {6.25f, 8.25f, true, false, -0.35f},  // 2 cells from home
      {6.25f, 4.25f, false, true, 0.35f},
      {6.25f, 6.25f, true, true, 0.5f},      // both held: right wins
      {6.25f, 16.25f, false, true, -0.25f},  // beyond 20/3 cells the key pushes home
      {6.25f, 9.25f, false, false, 0.2f},    // no key: Vy untouched
  };
  for (const auto& c : cases) {
    Headless h;
    game::Game& g = h.game();
    g.Ding = c.ding;
    g.Y = c.y;
    // A start value that no key press in the table produces, so the row without a key can show
    // that Vy was left alone.
    g.Vy = 0.2f;
    if (c.left) h.backend.Hold(Key::Left);
    if (c.right) h.backend.Hold(Key::Right);
    g.KeysLeftRight();
    EXPECT_EQ(g.Vy, c.want_vy) << c.y << " L" << c.left << " R" << c.right;
  }
}

TEST(JumpInput, UpKeyRowsPerTalent) {
  // Rows are filled by position, so a new field must go in at the same place in each row. X grows
  // downwards while a positive Vx lifts: a blink up takes X from 18 to 10, and a jump sets Vx to
  // 2.
  struct Case {
    const char* name;
    int ren, wind;
    float x;
    int up, down;
    float want_x;
    int want_up, want_down;
    float want_vx, want_vy;
    int want_upt, want_li;
  };
  // Vx starts at -0.2 and Vy at 0, so a press that does nothing shows.
  const Case cases[] = {
      {"first jump", 1, 0, 18, 0, 0, 18, 1, 0, 2, 0.1f, 0, 0},
      {"second jump", 1, 0, 14, 1, 0, 14, 2, 0, 1.5f, 0.1f, 0, 0},
      {"no third jump for talent 1", 1, 0, 14, 2, 0, 14, 2, 0, -0.2f, 0, 0, 0},
      {"hover", 3, 0, 14, 2, 0, 14, 3, 0, 1, 0.5f, 30, 0},
      {"nothing after the hover", 3, 0, 14, 3, 0, 14, 3, 0, -0.2f, 0, 0, 0},
      {"third jump", 4, 0, 14, 2, 0, 14, 3, 0, 1.8f, 0.1f, 0, 0},
      {"no fourth jump", 4, 0, 14, 3, 0, 14, 3, 0, -0.2f, 0, 0, 0},
      {"no third jump for talent 5", 5, 0, 14, 2, 0, 14, 2, 0, -0.2f, 0, 0, 0},
      {"talent 6 jumps like talent 1", 6, 0, 14, 2, 0, 14, 2, 0, -0.2f, 0, 0, 0},
      {"talent 0 jumps like talent 1", 0, 0, 18, 0, 0, 18, 1, 0, 2, 0.1f, 0, 0},
      {"flip up", 1, 0, 22, 0, 1, 22, 0, 0, 7, 0.3f, 0, 0},
      {"jump out of the anti-gravity jump", 5, 0, 24, 0, 2, 24, 1, 0, 2, 0.1f, 0, 0},
      {"blink up", 2, 0, 18, 0, 0, 10, 1, 0, 1, 0, 0, 5},
      {"second blink 6 rows higher", 2, 0, 12, 1, 0, 6, 2, 0, 1, 0, 0, 5},
      {"blink to the top", 2, 0, 22, 0, 1, 18, 0, 0, 0, 0, 0, 5},
      {"no third blink", 2, 0, 12, 2, 0, 12, 2, 0, -0.2f, 0, 0, 0},
      {"wind: no jump", 1, 5, 18, 0, 0, 18, 0, 0, -0.2f, 0, 0, 0},
      {"wind: no second jump", 1, 5, 14, 1, 0, 14, 1, 0, -0.2f, 0, 0, 0},
      {"wind: no hover", 3, 5, 14, 2, 0, 14, 2, 0, -0.2f, 0, 0, 0},
      {"wind: no third jump", 4, 5, 14, 2, 0, 14, 2, 0, -0.2f, 0, 0, 0},
      {"wind: flip up allowed", 1, 5, 22, 0, 1, 22, 0, 0, 7, 0.3f, 0, 0},
      {"wind: blink to the top allowed", 2, 5, 22, 0, 1, 18, 0, 0, 0, 0, 0, 5},
      {"wind: no jump out of the anti-gravity jump", 5, 5, 24, 0, 2, 24, 0, 2, -0.2f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh game for each row, since u1 stays set after the call and would block the next row's
    // press.
    Headless h;
    game::Game& g = h.game();
    g.Ren = c.ren;
    g.Wind = c.wind;
    g.X = c.x;
    g.Up = c.up;
    g.Down = c.down;
    g.Vx = -0.2f;
    g.Vy = 0;
    h.backend.Hold(Key::Up);
    // Called on its own, without the rest of the frame, so X changes only where the press itself
    // moves the runner, as the blinks do. A jump just sets the speeds.
    g.KeyUp();
    EXPECT_EQ(g.u1, 1);  // latched whether or not a row applied
    EXPECT_EQ(g.X, c.want_x);
    EXPECT_EQ(g.Up, c.want_up);
    EXPECT_EQ(g.Down, c.want_down);
    EXPECT_EQ(g.Vx, c.want_vx);
    EXPECT_EQ(g.Vy, c.want_vy);
    EXPECT_EQ(g.Upt, c.want_upt);
    EXPECT_EQ(g.Li, c.want_li);
  }
}

TEST(JumpInput, DownKeyRowsPerTalent) {
  struct Case {
    const char* name;
    int ren, wind;
    float x;
    int up, down, upt;
    float want_x;
    int want_down;
    float want_vx;
    int want_upt, want_li;
  };
  // Down 1 is underneath the line and Down 2 the anti-gravity jump. Only talent 5 goes from 1 to
  // 2; for talent 1 the same press gives 1 again with Vx -7.
  const Case cases[] = {
      {"flip down", 1, 0, 18, 0, 0, 0, 18, 1, -7, 0, 0},
      {"dive from a jump", 1, 0, 14, 2, 0, 0, 14, 1, -7, 0, 0},
      {"dive cuts a hover short", 3, 0, 13.5f, 3, 0, 12, 13.5f, 1, -7, 0, 0},
      {"underneath: flip down again", 1, 0, 22, 0, 1, 0, 22, 1, -7, 0, 0},
      {"anti-gravity jump", 5, 0, 22, 0, 1, 0, 22, 2, -1.7f, 0, 0},
      {"talent 5 on top flips down", 5, 0, 18, 0, 0, 0, 18, 1, -7, 0, 0},
      {"out of the anti-gravity jump", 5, 0, 25, 0, 2, 0, 25, 1, -7, 0, 0},
      {"blink down", 2, 0, 18, 0, 0, 0, 22, 1, 0, 0, 5},
      {"blink down from a jump", 2, 0, 12, 2, 0, 0, 22, 1, 0, 0, 5},
      {"wind does not block it", 1, 5, 18, 0, 0, 0, 18, 1, -7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    game::Game& g = h.game();
    g.Ren = c.ren;
    g.Wind = c.wind;
    g.X = c.x;
    g.Up = c.up;
    g.Down = c.down;
    g.Upt = c.upt;
    // Differs from each expected Vx, so a press that was ignored cannot pass.
    g.Vx = 0.4f;
    h.backend.Hold(Key::Down);
    g.KeyDown();
    EXPECT_EQ(g.u2, 1);
    EXPECT_EQ(g.X, c.want_x);
    // Not a column of the table because it holds for each row: pressing down ends whatever jump or
    // hover was under way, and Upt goes from 12 to 0 in the hover row.
    EXPECT_EQ(g.Up, 0);
    EXPECT_EQ(g.Down, c.want_down);
    EXPECT_EQ(g.Vx, c.want_vx);
    EXPECT_EQ(g.Upt, c.want_upt);
    EXPECT_EQ(g.Li, c.want_li);
  }
}

// Lines of the screen that hold anything.
std::vector<int> InkedLines(const Headless& h) {
  // Lines are gathered from top to bottom, so the result can be compared directly with an
  // ascending list.
  std::vector<int> out;
  for (int l = 0; l < con::kLines; ++l)
    if (!h.Line(l).empty()) out.push_back(l);
  return out;
}

TEST(JumpInput, BlinksEraseTheOldSpriteAndDrawTheNewOne) {
  struct Case {
    const char* name;
    Key key;
    float x;
    int down;
    std::vector<int> lines;  // lines showing the runner after the press
  } cases[] = {
      {"blink up", Key::Up, 18, 0, {10, 11}},
      {"blink down", Key::Down, 18, 0, {21, 22, 23}},
      {"blink to the top: erased, drawn by the frame", Key::Up, 22, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    game::Game& g = h.game();
    g.Ren = 2;
    g.X = c.x;
    g.Y = 6;
    g.Down = c.down;
    // Puts the sprite at its old place first; without it, there would be nothing to erase and a
    // blink that left the old sprite behind would pass.
    g.Map(0, 0);
    h.backend.Hold(c.key);
    // Both handlers run for each row, but only the one whose key is held acts. After a blink to
    // the top, KeyDown therefore adds nothing and the screen stays empty.
    g.KeyUp();
    g.KeyDown();
    EXPECT_EQ(InkedLines(h), c.lines);
    // Drawn before the highlight starts: still the talent's own colour.
    if (!c.lines.empty()) {
      EXPECT_EQ(h.Attr(c.lines[0], 10), 0x06);
    }
  }
}

TEST(JumpInput, DiveErasesTheHoveringSprite) {
  Headless h;
  game::Game& g = h.game();
  g.Ren = 3;
  g.X = 13;
  g.Y = 6;
  g.Up = 3;
  // Puts the runner in the middle of a hover, the state in which the dive has to clear both the
  // timer and the sprite. KeyDown does not draw the new position, so no line may hold anything.
  g.Upt = 12;
  g.Map(0, 0);
  h.backend.Hold(Key::Down);
  g.KeyDown();
  EXPECT_EQ(InkedLines(h), std::vector<int>{});
}

TEST(JumpInput, HeldKeysActOncePerPress) {
  Headless h;
  game::Game& g = h.game();
  g.Ren = 1;
  // The order matters: KeyUp and KeyDown see the latches left by the frame before, and KeyLatches
  // clears a latch only once its key is up.
  auto keys = [&] {  // frame steps 3 to 5
    g.KeyUp();
    g.KeyDown();
    g.KeyLatches();
  };
  h.backend.Hold(Key::Up);
  for (int i = 0; i < 5; ++i) {
    keys();
    EXPECT_EQ(g.Up, 1) << "frame " << i + 1;
  }
  EXPECT_EQ(g.u1, 1);
  h.backend.Release(Key::Up);
  // A whole frame must pass with the key up before the next press counts; Release alone does not
  // clear u1.
  keys();
  EXPECT_EQ(g.u1, 0);
  h.backend.Hold(Key::Up);
  keys();
  EXPECT_EQ(g.Up, 2);

  // A press that does nothing still latches: landing under a held key does
  // not start a new jump.
  h.backend.Release(Key::Up);
  keys();
  h.backend.Hold(Key::Up);
  keys();
  EXPECT_EQ(g.Up, 2);
  // Stands in for a landing. The key is still held from the third press, which did nothing but set
  // the latch, so Up must stay 0 until the key is released and pressed again.
  g.Up = 0;
  g.Vx = 0;
  keys();
  EXPECT_EQ(g.Up, 0);
  h.backend.Release(Key::Up);
  keys();
  h.backend.Hold(Key::Up);
  keys();
  EXPECT_EQ(g.Up, 1);

  // Down likewise: a held key flips once, not into the anti-gravity jump.
  h.backend.Release(Key::Up);
  // Talent 5 is the one for which a second press while underneath gives a different state, so a
  // flip repeated by a held key would show as Down 2.
  g.Ren = 5;
  h.backend.Hold(Key::Down);
  for (int i = 0; i < 3; ++i) {
    keys();
    EXPECT_EQ(g.Down, 1) << "frame " << i + 1;
  }
  h.backend.Release(Key::Down);
  keys();
  h.backend.Hold(Key::Down);
  keys();
  EXPECT_EQ(g.Down, 2);
}

TEST(JumpInput, WindIgnoresLeftAndRightInTheFrame) {
  Headless h;
  game::Game& g = h.game();
  // At home the right key would set Vy to 0.5, so the 0 expected below can only mean that the
  // frame skipped the key.
  g.Ding = g.Y = 6.25f;
  g.Wind = 5;  // the blast frame: the wind itself leaves Vy alone
  g.T = 9;
  h.backend.Hold(Key::Right);
  g.Frame();
  EXPECT_EQ(g.Vy, 0);
  // Shows that the frame did process the wind, which counts down by one.
  EXPECT_EQ(g.Wind, 4);
}

}  // namespace

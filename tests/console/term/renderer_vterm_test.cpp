// The renderer's bytes fed to a real terminal emulator (libvterm): after every
// present the emulated terminal must show exactly the Screen model, glyph for
// glyph and colour for colour, at the grid's place in the terminal.
#include <gtest/gtest.h>
#include <vterm.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/term/renderer.h"
#include "console/screen.h"
#include "console/term_width.h"
#include "support/vterm_emulator.h"

namespace {

using namespace vterm_check;
using con::Cell;
using con::kCols;
using con::kLines;
using con::Screen;

// A grid-sized emulated terminal and a screen cleared in bright white on
// black, presented as the test goes.
struct Shown {
  Emulator em{kLines, kCols, false};
  Screen s;
  con::Renderer r;
  std::string bytes;  // the latest present's
  Shown() {
    s.SetAttr(0x0F);
    s.Cls();
  }
  // The first difference between the terminal and the screen, or "".
  std::string Present() {
    bytes.clear();
    r.Frame(s, bytes);
    em.Write(bytes);
    return Compare(em, s, 0, 0, false);
  }
};

// How many whole grid lines the bytes erase.
size_t Erases(const std::string& bytes) {
  size_t n = 0;
  for (size_t at = bytes.find("\x1b[60X"); at != std::string::npos; at = bytes.find("\x1b[60X", at + 1)) ++n;
  return n;
}

// Texts of every width class the game uses.
const char* const kTokens[] = {
    "a", "Z", " ", "   ", "=", "====", "9",  ".",  "血量", "死亡次数", "级别", "●",  "━",  "═",
    "▄", "█", "■", "◆",   "↑", "╳",    "︹", "﹝", "【",   "】",       "＋",   "（", "！", "…",
    "×", "┛", "╮", "┪",   "◎", "★",    "▼",  "◥",  "┃",    "│",        "↘",    "┓",  "▍",  "："};

const uint8_t kAttrs[] = {0x0F, 0x0B, 0x0A, 0x0D, 0x0C, 0x0E, 0x09, 0x07, 0x04, 0xB0, 0xD0, 0x05,
                          0x06, 0x08, 0x03, 0x4C, 0x1F, 0x7F, 0x6E, 0x6F, 0x9F, 0x3F, 0x00, 0xFF};

// A long seeded run of random writes, moves, colours, "cls" and "color XY",
// presented at random moments, checked after every present.
void RandomRun(bool wide, int rows, int cols, uint32_t seed) {
  const int top = (rows - kLines) / 2, left = (cols - kCols) / 2;
  Emulator em(rows, cols, wide);
  Screen s;
  con::Renderer r;
  r.SetWideAmbiguous(wide);
  r.SetOrigin(top, left);
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string bytes;
  for (int present = 0; present < 1500; ++present) {
    for (int op = pick(12); op >= 0; --op) {
      int kind = pick(100);
      if (kind < 30) {
        s.MoveTo(pick(kLines + 2) - 1, pick(kCols + 2) - 1);
      } else if (kind < 40) {
        s.SetAttr(kAttrs[pick(std::size(kAttrs))]);
      } else if (kind < 97) {
        std::string text;
        for (int k = pick(6); k >= 0; --k) text += kTokens[pick(std::size(kTokens))];
        s.Write(text);
      } else if (kind < 98) {
        s.Cls();
      } else {
        s.Recolor(kAttrs[pick(std::size(kAttrs))]);
      }
    }
    // The console drops the record of changed columns after each present;
    // now and then a present is skipped, or the record is dropped without one.
    if (pick(12) == 0) s.ClearDirty();
    bytes.clear();
    r.Frame(s, bytes);
    if (pick(5) != 0) s.ClearDirty();
    em.Write(bytes);
    std::string d = Compare(em, s, top, left, wide);
    ASSERT_EQ(d, "") << "after present " << present << (wide ? " (wide)" : " (narrow)");
  }
}

TEST(RendererVterm, NarrowTerminalShowsTheScreen) { RandomRun(false, kLines, kCols, 7); }
// Where the processor has AVX2 the runs above take it: these take the
// two-cells-a-step loops every x86-64 processor has.
TEST(RendererVterm, WithoutAvx2TheScreenIsShownAlike) {
  struct Sse2Only {
    Sse2Only() { con::Renderer::AllowAvx2(false); }
    ~Sse2Only() { con::Renderer::AllowAvx2(true); }
  } sse2_only;
  RandomRun(false, kLines, kCols, 7);
  RandomRun(true, kLines, kCols, 8);
}
TEST(RendererVterm, WideTerminalShowsTheScreen) { RandomRun(true, kLines, kCols, 8); }
TEST(RendererVterm, CentredInALargerTerminal) {
  RandomRun(false, 41, 87, 9);
  RandomRun(true, 40, 64, 10);
}

TEST(RendererVterm, SendsOnlyWhatChangedInOneSynchronizedUpdate) {
  Emulator em(kLines, kCols, false);
  Screen s;
  con::Renderer r;
  std::string bytes;
  r.Frame(s, bytes);
  EXPECT_EQ(bytes.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_TRUE(bytes.ends_with("\x1b[?2026l"));
  em.Write(bytes);
  bytes.clear();
  r.Frame(s, bytes);
  EXPECT_EQ(bytes, "");  // nothing changed: nothing sent
  s.MoveTo(18, 12);
  s.SetAttr(0x0C);
  s.Write("●");
  r.Frame(s, bytes);
  // Only the foreground changes: the background was black already.
  EXPECT_EQ(bytes, "\x1b[?2026h\x1b[19;13H\x1b[91m\xe2\x97\x8f \x1b[?2026l");
  em.Write(bytes);
  EXPECT_EQ(Compare(em, s, 0, 0, false), "");
}

// A flash recolours every cell; "cls" blanks every cell. Either must cost a
// line erase per line plus the visible glyphs, never one write per cell, and
// must leave the terminal around a centred grid as the full redraw left it.
TEST(RendererVterm, WholeScreenRecoloursAndClearsAreSentCheaply) {
  const int rows = kLines + 4, cols = kCols + 10, top = 2, left = 5;
  Emulator em(rows, cols, false);
  Screen s;
  con::Renderer r;
  r.SetOrigin(top, left);
  s.SetAttr(0x0F);
  s.Cls();
  s.MoveTo(20, 0);
  s.Write(std::string(60, '='));
  s.MoveTo(1, 1);
  s.Write("血量: 100.0/100");
  s.MoveTo(18, 12);
  s.Write("●");
  std::string bytes;
  r.Frame(s, bytes);
  em.Write(bytes);
  const std::pair<int, int> border[] = {{0, 0}, {1, 8}, {rows - 1, 3}, {top + 5, left + kCols}};
  std::vector<VTermColor> border_bg;
  for (auto [row, col] : border) border_bg.push_back(em.At(row, col).bg);
  struct Step {
    const char* what;
    uint8_t attr;  // 0: "cls"
  };
  for (Step step : {Step{"color 3F", 0x3F}, {"color 6F", 0x6F}, {"color 0F", 0x0F}, {"cls", 0}}) {
    SCOPED_TRACE(step.what);
    if (step.attr != 0)
      s.Recolor(step.attr);
    else
      s.Cls();
    bytes.clear();
    r.Frame(s, bytes);
    em.Write(bytes);
    EXPECT_EQ(Compare(em, s, top, left, false), "");
    // 2220 cells; the erases and the 75 visible cells take well under a third.
    EXPECT_LT(bytes.size(), 700u) << bytes.size();
    // A new background: one erase for every line with a blank, text or not
    // (the ground line has none). The clear: one for each line that lost
    // more than a dozen cells (the status line, the ground line); the
    // sprite's two cells are sent as blanks.
    EXPECT_EQ(Erases(bytes), step.attr != 0 ? 36u : 2u);
    for (size_t i = 0; i < std::size(border); ++i) {
      VTermColor bg = em.At(border[i].first, border[i].second).bg;
      EXPECT_TRUE(vterm_color_is_equal(&bg, &border_bg[i]))
          << "border " << border[i].first << "," << border[i].second;
    }
  }
}

// Each flash of a blast weighs every line's erase alike, the second as the
// first: 13 changed blanks are worth an erase, 12 are not.
TEST(RendererVterm, EveryFlashErasesTheSameLines) {
  Shown t;
  t.s.MoveTo(3, 0);
  t.s.Write(std::string(47, 'x'));  // and 13 blanks
  t.s.MoveTo(4, 12);
  t.s.Write(std::string(48, 'x'));  // after 12 blanks
  t.Present();
  for (uint8_t attr : {0x9F, 0x6F, 0x0F}) {
    SCOPED_TRACE(static_cast<int>(attr));
    t.s.Recolor(attr);
    EXPECT_EQ(t.Present(), "");
    EXPECT_EQ(Erases(t.bytes), 36u);  // the 35 blank lines and line 3
  }
}

// A line cleared or recoloured into a new background and then written in
// another (blanks included) is not erased as if all of it had the new one.
TEST(RendererVterm, BlanksOfAnotherBackgroundSurviveTheErase) {
  for (bool recolour : {false, true}) {
    SCOPED_TRACE(recolour ? "color 1F" : "cls in 1F");
    Shown t;
    t.s.MoveTo(6, 0);
    t.s.Write("ground");
    t.Present();
    if (recolour) {
      t.s.Recolor(0x1F);
    } else {
      t.s.SetAttr(0x1F);
      t.s.Cls();
    }
    t.s.SetAttr(0x0F);
    t.s.MoveTo(5, 10);
    t.s.Write("   ");
    t.s.MoveTo(6, 20);
    t.s.Write("\u2588");
    EXPECT_EQ(t.Present(), "");
  }
}

// More distinct glyphs than the renderer keeps the bytes of: every one is
// still sent right, the last ones after the kept ones were let go.
TEST(RendererVterm, HundredsOfGlyphsAreAllShown) {
  Shown t;
  for (int k = 0; k < 600; ++k) {
    std::string glyph;
    con::AppendUtf8(glyph, static_cast<char32_t>(0x4E00 + k));
    t.s.MoveTo(k / 30 % kLines, k % 30 * 2);
    t.s.Write(glyph);
    if (k % 40 == 39) {
      ASSERT_EQ(t.Present(), "") << k;
    }
  }
}

TEST(RendererVterm, FullRedrawAfterTheTerminalLostItsContent) {
  Emulator em(kLines, kCols, false);
  Screen s;
  s.Write("血量: 100");
  con::Renderer r;
  std::string bytes;
  r.Frame(s, bytes);
  em.Write(bytes);
  em.Write("\x1b[0m\x1b[2J\x1b[5;5Hjunk");  // what a suspended shell left behind
  r.Invalidate();
  bytes.clear();
  r.Frame(s, bytes);
  em.Write(bytes);
  EXPECT_EQ(Compare(em, s, 0, 0, false), "");
}

// Presents a mix of the live screen, copies of it taken earlier (older
// versions of the same history) and an unrelated screen: rows are skipped
// only when the presented screen cannot have changed them.
TEST(RendererVterm, SkipsOnlyRowsThatCannotDiffer) {
  Emulator em(kLines, kCols, false);
  Screen s, other;
  other.SetAttr(0x1F);
  other.Cls();
  other.Write("other");
  std::vector<Screen> copies;
  con::Renderer r;
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string bytes;
  for (int present = 0; present < 600; ++present) {
    s.MoveTo(pick(kLines), pick(kCols));
    s.SetAttr(kAttrs[pick(std::size(kAttrs))]);
    s.Write(kTokens[pick(std::size(kTokens))]);
    if (present % 7 == 0) copies.push_back(s);
    const int which = pick(10);
    const Screen& shown = which == 0 && !copies.empty() ? copies[pick(static_cast<int>(copies.size()))]
                          : which == 1                  ? other
                                                        : s;
    bytes.clear();
    r.Frame(shown, bytes);
    if (pick(3) != 0) s.ClearDirty();
    em.Write(bytes);
    ASSERT_EQ(Compare(em, shown, 0, 0, false), "") << "after present " << present;
  }
}

// After a clear, a line whose blanks changed is erased only when the erase
// saves more than it costs: each glyph right already would be sent again,
// a two-column glyph as its three bytes. Beside 14 letters right already,
// four two-column glyphs (12) outweigh the 38 blanks that follow less a
// dozen for the erase; three (9) do not outweigh 40.
TEST(RendererVterm, AnEraseWeighsTheGlyphsRightAlready) {
  for (const char* glyphs : {"血量死亡", "血量死"}) {
    SCOPED_TRACE(glyphs);
    Shown t;
    t.s.MoveTo(5, 0);
    t.s.Write(glyphs);
    t.s.Write(std::string(14, 'x'));
    t.Present();
    t.s.Cls();
    t.s.MoveTo(5, 0);
    t.s.Write(glyphs);
    t.s.Write(std::string(14, 'x'));
    t.s.SetAttr(0x1F);
    t.s.Write(std::string(60 - t.s.CursorCol(), ' '));
    EXPECT_EQ(t.Present(), "");
    EXPECT_EQ(Erases(t.bytes), std::string(glyphs).size() == 9 ? 1u : 0u) << t.bytes.size() << " bytes";
  }
}

// Along a line the cursor goes over one or two blanks in the current colours
// by sending them again, over a longer gap, or over a glyph, by CSI C.
TEST(RendererVterm, MovesAlongALineTakeTheFewestBytes) {
  Shown t;
  t.s.MoveTo(5, 21);
  t.s.Write("血");
  t.Present();
  t.s.MoveTo(5, 10);
  t.s.Write("a b");
  t.s.MoveTo(5, 20);
  t.s.Write("c");
  t.s.MoveTo(5, 23);
  t.s.Write("d  e");
  EXPECT_EQ(t.Present(), "");
  EXPECT_NE(t.bytes.find("a b\x1b[7Cc\x1b[2Cd  e"), std::string::npos) << t.bytes;
}

// A full redraw clears in the background most blanks have and sends only
// the cells that differ from such a blank.
TEST(RendererVterm, FullRedrawClearsInTheMainBackground) {
  for (uint8_t attr : {uint8_t{0x07}, uint8_t{0x7F}}) {
    Screen s;
    s.SetAttr(attr);
    s.Cls();
    con::Renderer r;
    std::string bytes;
    r.Frame(s, bytes);
    const std::string clear = attr == 0x07 ? "\x1b[0;40m\x1b[2J" : "\x1b[0;47m\x1b[2J";
    EXPECT_EQ(bytes, "\x1b[?2026h" + clear + "\x1b[?25l\x1b[?2026l");
    s.MoveTo(20, 0);
    s.SetAttr(0x0F);
    s.Write(std::string(60, '='));
    s.MoveTo(3, 10);
    s.Write("血量: 100");
    Emulator em(kLines + 4, kCols + 10, false);
    r.SetOrigin(2, 5);
    bytes.clear();
    r.Frame(s, bytes);
    em.Write(bytes);
    EXPECT_EQ(Compare(em, s, 2, 5, false), "");
    // The two texts, their moves and colours, the clear and the markers.
    EXPECT_LT(bytes.size(), 60u + 12u + 4 * 8 + 2 * 12 + clear.size() + 16 + 6);
  }
}

// While shown, the cursor stands at the screen's cursor place; hiding it is
// sent even when no cell changed.
TEST(RendererVterm, CursorShownAtTheScreensCursorUntilHidden) {
  Emulator em(kLines + 2, kCols + 4, false);
  Screen s;
  s.SetAttr(0x0F);
  s.Write("请输入密码:");
  con::Renderer r;
  r.SetOrigin(1, 2);
  r.SetCursorVisible(true);
  std::string bytes;
  r.Frame(s, bytes);
  em.Write(bytes);
  EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(em.Cursor().row, 1);
  EXPECT_EQ(em.Cursor().col, 2 + 11);
  EXPECT_FALSE(r.CursorPending());
  bytes.clear();
  r.Frame(s, bytes);
  EXPECT_EQ(bytes, "");
  r.SetCursorVisible(false);
  EXPECT_TRUE(r.CursorPending());
  r.Frame(s, bytes);
  EXPECT_EQ(bytes, "\x1b[?2026h\x1b[?25l\x1b[?2026l");
}

TEST(RendererVterm, FinalScreenDumpKeepsTextAndColours) {
  Screen s;
  s.SetAttr(0x0F);
  s.Cls();
  s.Write("密码错误");
  s.MoveTo(2, 4);
  s.SetAttr(0x6E);
  s.Write("YOU WIN ●");
  con::Renderer r;
  std::string bytes;
  r.Dump(s, bytes);
  Emulator em(10, 80, false);
  em.Write(bytes);
  EXPECT_EQ(CheckCell(em.At(0, 0), U'密', 2, 0x0F), "");
  EXPECT_EQ(CheckCell(em.At(0, 6), U'误', 2, 0x0F), "");
  EXPECT_EQ(CheckCell(em.At(2, 4), U'Y', 1, 0x6E), "");
  EXPECT_EQ(CheckCell(em.At(2, 12), U'●', 1, 0x6E), "");
  EXPECT_EQ(Glyph(em.At(3, 0)), U' ');
  // Lines after the last visible one are not printed: the dump ends with a
  // line break after line 2.
  EXPECT_TRUE(bytes.ends_with("\x1b[0m\r\n"));
  size_t breaks = 0;
  for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; ++p) ++breaks;
  EXPECT_EQ(breaks, 3u);
}

}  // namespace

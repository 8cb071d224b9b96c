#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/numbers.h"
#include "console/screen.h"

namespace {

using con::ti;

TEST(Ti, RoundsHalfUpAndTruncatesBelowMinusHalf) {
  struct Case {
    float x;
    int want;
  } cases[] = {{3.45f, 3}, {3.5f, 4},  {3.49f, 3},  {17.96f, 18}, {19.95f, 20}, {20.04f, 20},
               {-0.4f, 0}, {-0.7f, 0}, {-1.4f, 0},  {-1.5f, -1},  {-1.6f, -1},  {-2.6f, -2}};
  for (const Case& c : cases) EXPECT_EQ(ti(c.x), c.want) << c.x;
}

TEST(Ti, HugeValuesDoNotOverflow) {
  // Out-of-range conversions give the x86 indefinite value, then /10.
  EXPECT_EQ(ti(1e12f), INT32_MIN / 10);
  EXPECT_EQ(con::TruncToInt(2147483648.0), INT32_MIN);
  EXPECT_EQ(con::TruncToInt(2147483520.0), 2147483520);
}

struct ConsoleTest : ::testing::Test {
  con::HeadlessBackend backend;
  con::Console c{backend};
  const con::Screen& s() { return c.screen(); }
};

TEST_F(ConsoleTest, SetposPlacesTheCursor) {
  struct Case {
    float row, col;
    int line, column;
  } cases[] = {{20, 0, 20, 0},   {1, 1, 1, 2},     {1, 9, 1, 18},    {4, 6, 4, 12},
               {15, 11, 15, 22}, {0, 10, 0, 20},   {0, 10.125f, 0, 20}, {0, 10.25f, 0, 20},
               {0, 10.5f, 0, 21}, {0, 10.75f, 0, 21}, {0, 0.25f, 0, 0}, {0, 29.75f, 0, 59},
               {0, -0.5f, 0, 0}};
  for (const Case& k : cases) {
    c.Setpos(k.row, k.col);
    EXPECT_EQ(s().CursorLine(), k.line) << k.row << "," << k.col;
    EXPECT_EQ(s().CursorCol(), k.column) << k.row << "," << k.col;
  }
}

TEST_F(ConsoleTest, MovesOutsideTheGridAreRefused) {
  c.Setpos(3, 5);
  c.Put("ab");
  c.Setpos(3, -1);  // column -1: refused, text follows the previous output
  c.Put("cd");
  c.Setpos(40, 2);  // line 40: refused
  c.Put("e");
  EXPECT_EQ(s().LineText(3).substr(10, 5), "abcde");
  c.Setpos(70000, 1);  // cut to 16 bits: 70000 -> 4464, still outside
  EXPECT_EQ(s().CursorCol(), 15);
}

TEST_F(ConsoleTest, ColorPaletteAndIgnoredIndices) {
  c.Color(4);
  EXPECT_EQ(s().Attr(), 0x0C);
  c.Color(15);
  c.Color(-1);
  EXPECT_EQ(s().Attr(), 0x0C);
  c.Color(9);
  EXPECT_EQ(s().Attr(), 0xB0);
}

TEST_F(ConsoleTest, WidthRuleAndWrap) {
  c.Setpos(2, 0);
  c.Put("●=");
  EXPECT_EQ(s().At(2, 0).ch, U'●');
  EXPECT_TRUE(s().At(2, 1).cont);
  EXPECT_EQ(s().At(2, 2).ch, U'=');
  EXPECT_EQ(s().CursorCol(), 3);
  c.Setpos(5, 29);  // column 58
  c.Put("abcd");
  EXPECT_EQ(s().At(5, 58).ch, U'a');
  EXPECT_EQ(s().At(5, 59).ch, U'b');
  EXPECT_EQ(s().At(6, 0).ch, U'c');
  EXPECT_EQ(s().At(6, 1).ch, U'd');
  // A two-column glyph that would straddle the edge starts the next line.
  c.Setpos(8, 29.5f);
  c.Put("血");
  EXPECT_EQ(s().At(8, 59).ch, U' ');
  EXPECT_EQ(s().At(9, 0).ch, U'血');
}

TEST_F(ConsoleTest, WritesPastTheLastCellAreDropped) {
  c.Setpos(36, 29);
  c.Put("xyz");
  EXPECT_EQ(s().At(36, 58).ch, U'x');
  EXPECT_EQ(s().At(36, 59).ch, U'y');
  EXPECT_EQ(s().At(0, 0).ch, U' ');  // nothing scrolled or wrapped to the top
}

TEST_F(ConsoleTest, OverwritingHalfAGlyphBlanksTheOtherHalf) {
  c.Setpos(1, 1);
  c.Put("●●");  // columns 2-5
  c.Setpos(1, 1.5f);  // column 3: right half of the first glyph
  c.Put("x");
  EXPECT_EQ(s().At(1, 2).ch, U' ');
  EXPECT_FALSE(s().At(1, 2).wide);
  EXPECT_EQ(s().At(1, 3).ch, U'x');
  EXPECT_EQ(s().At(1, 4).ch, U'●');
  c.Setpos(1, 2);  // column 4: left half of the second glyph
  c.Put("y");
  EXPECT_EQ(s().At(1, 5).ch, U' ');
  EXPECT_FALSE(s().At(1, 5).cont);
  // A two-column glyph written across the halves of two others.
  c.Setpos(2, 0);
  c.Put("■■");
  c.Setpos(2, 0.5f);
  c.Put("★");
  EXPECT_EQ(s().LineText(2).substr(0, 1), " ");
  EXPECT_EQ(s().At(2, 1).ch, U'★');
  EXPECT_EQ(s().At(2, 3).ch, U' ');
  EXPECT_FALSE(s().At(2, 3).cont);  // the second glyph's right half, now a blank of its own
  // ASCII text from the right half of one glyph to the left half of
  // another: both cut glyphs lose their other half, the ones between go.
  c.Setpos(3, 0);
  c.Put("●●●●");  // columns 0-7
  c.Setpos(3, 0.5f);
  c.Put("abcdef");  // columns 1-6
  EXPECT_EQ(s().LineText(3).substr(0, 8), " abcdef ");
  EXPECT_FALSE(s().At(3, 0).wide);
  EXPECT_FALSE(s().At(3, 7).cont);
}

TEST_F(ConsoleTest, ClsUsesTheCurrentAttribute) {
  c.ColorCommand("7F");
  c.Color(4);
  c.Cls();
  EXPECT_EQ(s().At(10, 10).attr, 0x0C);
  EXPECT_EQ(s().CursorLine(), 0);
  EXPECT_EQ(s().CursorCol(), 0);
}

TEST_F(ConsoleTest, ColorCommandRecoloursAndKeepsText) {
  c.Setpos(3, 3);
  c.Color(2);
  c.Put("hi");
  c.ColorCommand("4C");
  EXPECT_EQ(s().At(3, 6).ch, U'h');
  EXPECT_EQ(s().At(3, 6).attr, 0x4C);
  EXPECT_EQ(s().At(30, 0).attr, 0x4C);
  EXPECT_EQ(s().Attr(), 0x4C);
}

// A line the screen calls blank is taken as one blank repeated without a
// look: the flag must never be set on a line with anything else.
TEST(ScreenBlankLines, SetByClsKeptByRecolourClearedByWrites) {
  con::Screen screen;
  auto blank_lines = [&] {
    std::string bits;
    for (int line = 0; line < con::kLines; ++line) {
      const bool flagged = screen.BlankLine(line);
      bits += flagged ? '1' : '0';
      for (int col = 1; flagged && col < con::kCols; ++col) {
        EXPECT_EQ(screen.At(line, col), screen.At(line, 0)) << "line " << line << " col " << col;
      }
      if (flagged) {
        EXPECT_EQ(screen.At(line, 0).ch, U' ') << "line " << line;
      }
    }
    return bits;
  };
  const std::string all(con::kLines, '1');
  auto all_but = [&](std::initializer_list<int> lines) {
    std::string bits = all;
    for (int line : lines) bits[static_cast<size_t>(line)] = '0';
    return bits;
  };
  screen.SetAttr(0x1E);
  screen.Cls();
  EXPECT_EQ(blank_lines(), all);
  screen.Recolor(0x9F);
  EXPECT_EQ(blank_lines(), all);
  screen.MoveTo(3, 58);
  screen.Write("abc");  // wraps onto line 4
  EXPECT_EQ(blank_lines(), all_but({3, 4}));
  screen.MoveTo(7, 59);
  screen.Write("\u6c34");  // a two-column glyph: the last column padded, the glyph on line 8
  EXPECT_EQ(blank_lines(), all_but({3, 4, 7, 8}));
  screen.MoveTo(10, 0);
  screen.Write("\n");  // a line break writes no cell
  EXPECT_EQ(blank_lines(), all_but({3, 4, 7, 8}));
  screen.Recolor(0x6F);
  EXPECT_EQ(blank_lines(), all_but({3, 4, 7, 8}));
  screen.Cls();
  EXPECT_EQ(blank_lines(), all);
}

TEST_F(ConsoleTest, NumbersAndPause) {
  c.Setpos(0, 0);
  c.Put(-42);
  c.Put(" ");
  c.PutF1(100);
  c.Put(" ");
  c.PutF1(95.96f);
  EXPECT_EQ(s().LineText(0).substr(0, 15), "-42 100.0 96.0 ");
  for (int v : {0, 7, -7, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    c.Setpos(1, 0);
    c.Put(v);
    c.Put(" ");
    EXPECT_EQ(s().LineText(1).substr(0, std::to_string(v).size() + 1), std::to_string(v) + " ");
  }
  // One decimal exactly as printf's "%0.1f" gives it: the exact binary value
  // rounded, a true tie to even, the sign of a negative zero kept.
  for (double v : {0.25, 0.35, 0.05, -0.05, -0.0, 0.75, 2.5e-1, 99.95, 1e21, -1e300,
                   static_cast<double>(95.96f), static_cast<double>(-3.45f)}) {
    char want[400];
    std::snprintf(want, sizeof want, "%0.1f", v);
    c.Setpos(1, 0);
    c.Put(std::string(60, ' '));
    c.Setpos(1, 0);
    c.PutF1(v);
    EXPECT_EQ(s().LineText(1).substr(0, std::string(want).size()), std::string(want).substr(0, 60)) << v;
  }
  // Any double: health-like floats, then bit patterns from the subnormals
  // through 2^70 (past the integer path's 2^59), exact ties among them
  // (quarters, eighths). Each is written after a marker, which ends at
  // column 1, and read back up to the blank after it.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<float> health(-5000.0f, 5000.0f);
  std::uniform_int_distribution<uint64_t> exponent(0, 1023 + 70), mantissa(0, (uint64_t{1} << 52) - 1);
  std::uniform_int_distribution<int> eighths(-80000, 80000);
  for (int i = 0; i < 60000; ++i) {
    double v;
    if (i % 3 == 0)
      v = health(rng);
    else if (i % 3 == 1)
      v = std::bit_cast<double>((rng() & (uint64_t{1} << 63)) | exponent(rng) << 52 | mantissa(rng));
    else
      v = eighths(rng) / 8.0;
    char want[400];
    std::snprintf(want, sizeof want, "%0.1f", v);
    c.Setpos(2, 0);
    c.Put(std::string(60, ' '));
    c.Setpos(2, 0);
    c.Put(">");
    c.PutF1(v);
    c.Put(" ");
    const std::string got = s().LineText(2).substr(1, std::string(want).size() + 1);
    ASSERT_EQ(got, (std::string(want) + " ").substr(0, 59)) << std::hexfloat << v;
  }
  backend.Type('q');
  c.Setpos(4, 1);
  c.Pause("请按任意键继续. . .");
  EXPECT_LE(s().CursorCol() - 2, 27);  // the prompt fits the 27 columns the game erases
  EXPECT_FALSE(backend.KeyWaiting());
}

TEST_F(ConsoleTest, ReadLineWithoutEcho) {
  backend.TypeLine("hold on 3x");
  backend.Type(127);
  c.Setpos(0, 0);
  EXPECT_EQ(c.ReadLine(), "hold on 3x");
  backend.Type('a');
  backend.Type('b');
  backend.Type(127);
  backend.Type('c');
  backend.Type(13);
  EXPECT_EQ(c.ReadLine(), "ac");
  EXPECT_EQ(s().At(0, 0).ch, U' ');  // nothing echoed
  // Every key that does not edit or end the line is part of it: a Tab, an
  // Escape, Ctrl+A.
  backend.TypeLine("hold on 3\t\x1b\x01");
  EXPECT_EQ(c.ReadLine(), "hold on 3\t\x1b\x01");
  backend.EndInputWhenExhausted(true);
  backend.Type('z');
  EXPECT_EQ(c.ReadLine(), "z");  // end of input ends the line
}

TEST_F(ConsoleTest, ReadIntHasStreamSemanticsAndStickyFailure) {
  int v = 7;
  backend.TypeLine("  42 17");
  EXPECT_TRUE(c.ReadInt(v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(c.ReadInt(v));  // the rest of the line is read without waiting
  EXPECT_EQ(v, 17);
  EXPECT_EQ(s().LineText(0).substr(0, 7), "  42 17");  // echoed

  backend.TypeLine("99999999999");
  EXPECT_FALSE(c.ReadInt(v));
  EXPECT_EQ(v, 2147483647);
  v = 5;
  EXPECT_FALSE(c.ReadInt(v));  // the failure sticks: no input taken
  EXPECT_EQ(v, 5);
}

TEST_F(ConsoleTest, ReadIntTextStoresZero) {
  int v = 7;
  backend.TypeLine("-99999999999");
  EXPECT_FALSE(c.ReadInt(v));
  EXPECT_EQ(v, INT32_MIN);
  con::HeadlessBackend b2;
  con::Console c2(b2);
  b2.TypeLine("abc");
  EXPECT_FALSE(c2.ReadInt(v));
  EXPECT_EQ(v, 0);
}

}  // namespace

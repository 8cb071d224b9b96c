// Terminal widths of the game's glyphs and the fillers of narrow terminals.
#include "console/term_width.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace {

using con::EastAsianWidth;

std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += con::DecodeUtf8(s, i);
  return out;
}

TEST(TermWidth, GameGlyphsByClass) {
  struct Case {
    const char* glyphs;
    EastAsianWidth w;
  } cases[] = {
      {"●○◎◆■★█▄▃▍▌━═┛┦╯┓┪╮╲╱│┃┼╳↑↓←→↖↗↙↘▼▲◥◢◣×…", EastAsianWidth::Ambiguous},
      {"血量死亡次数级别经验【】︻︼︹︺〔〕﹝﹞＋（），！：？。", EastAsianWidth::Wide},
      {"=ab 9~", EastAsianWidth::Narrow},
  };
  for (const Case& c : cases)
    for (char32_t ch : Decode(c.glyphs))
      EXPECT_EQ(con::WidthClass(ch), c.w) << "U+" << std::hex << static_cast<int>(ch);
}

TEST(TermWidth, ColumnsFollowTheTerminalsAmbiguousSetting) {
  EXPECT_EQ(con::TerminalColumns(U'●', false), 1);
  EXPECT_EQ(con::TerminalColumns(U'●', true), 2);
  EXPECT_EQ(con::TerminalColumns(U'血', false), 2);
  EXPECT_EQ(con::TerminalColumns(U'︻', false), 2);
  EXPECT_EQ(con::TerminalColumns(U'=', true), 1);
}

TEST(TermWidth, NarrowPartners) {
  // Lines and blocks continue, corners with an arm to the right continue with
  // that arm, everything else is followed by a blank.
  const std::string pairs[] = {"██", "━━", "══", "▄▄", "▃▃", "──", "┏━", "╭─", "╔═", "┼─", "┓ ",
                               "┛ ", "╯ ", "│ ", "┃ ", "● ", "◆ ", "↑ ", "╳ ", "▌ ", "× "};
  for (const std::string& p : pairs) {
    std::u32string d = Decode(p);
    EXPECT_EQ(con::NarrowPartner(d[0]), d[1]) << p;
  }
}

}  // namespace

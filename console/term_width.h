// How wide a terminal draws a character: East Asian Width classes for the
// characters a game like this one shows, and the filler that completes a
// two-column glyph that a terminal draws one column wide.
#pragma once

namespace con {

enum class EastAsianWidth {
  Narrow,     // one column everywhere (ASCII, Latin, most symbols)
  Ambiguous,  // one column, or two in terminals set up for CJK text
  Wide,       // two columns everywhere (W and F: ideographs, full-width forms)
};

EastAsianWidth WidthClass(char32_t ch);

// Columns the terminal uses for `ch`, given how it draws Ambiguous characters.
inline int TerminalColumns(char32_t ch, bool wide_ambiguous) {
  if (ch < 0x80) return 1;
  EastAsianWidth w = WidthClass(ch);
  return w == EastAsianWidth::Wide || (w == EastAsianWidth::Ambiguous && wide_ambiguous) ? 2 : 1;
}

// The character drawn in the second column of a two-column glyph that the
// terminal draws one column wide: horizontal lines and blocks continue
// ("━━", "██"), a box corner with an arm to the right continues with that
// arm's line, everything else is followed by a blank.
char32_t NarrowPartner(char32_t ch);

}  // namespace con

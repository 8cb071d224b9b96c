// A real terminal emulator (libvterm) and the check of what it shows
// against the Screen model, cell for cell: glyph, width and colours.
#pragma once

#include <vterm.h>

#include <algorithm>
#include <map>
#include <string>

#include "console/screen.h"
#include "console/term_width.h"

namespace vterm_check {

using con::Cell;
using con::kCols;
using con::kLines;
using con::Screen;

// libvterm draws East Asian Ambiguous characters one column wide. To emulate
// a terminal set up for CJK text, each Ambiguous character in the byte stream
// is swapped for its own Hangul syllable, which every terminal draws two
// columns wide; the check then maps back.
class Emulator {
 public:
  Emulator(int rows, int cols, bool wide_ambiguous)
      : rows_(rows), cols_(cols), wide_(wide_ambiguous), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Write(const std::string& bytes) {
    std::string in = bytes;
    if (wide_) {
      in.clear();
      for (size_t i = 0; i < bytes.size();) {
        char32_t ch = con::DecodeUtf8(bytes, i);
        con::AppendUtf8(in, Stand(ch));
      }
    }
    // A piece at a time: libvterm takes room on the stack by the size of a write.
    for (size_t at = 0; at < in.size(); at += 4096)
      vterm_input_write(vt_, in.data() + at, std::min<size_t>(4096, in.size() - at));
  }

  // The character the emulator holds for `ch`.
  char32_t Stand(char32_t ch) {
    if (!wide_ || ch < 0x80 || con::WidthClass(ch) != con::EastAsianWidth::Ambiguous) return ch;
    auto [it, added] = stand_.try_emplace(ch, static_cast<char32_t>(0xAC00 + stand_.size()));
    return it->second;
  }

  VTermScreenCell At(int row, int col) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  int rows_, cols_;
  bool wide_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::map<char32_t, char32_t> stand_;
};

inline int Ansi(int nibble) { return (nibble & 0b1010) | (nibble & 1) << 2 | (nibble & 4) >> 2; }

inline char32_t Glyph(const VTermScreenCell& c) { return c.chars[0] == 0 ? U' ' : c.chars[0]; }

inline std::string Describe(char32_t ch) {
  std::string s;
  con::AppendUtf8(s, ch);
  return s;
}

// Checks one terminal cell against a glyph and an attribute; returns a
// description of the first difference, or "".
inline std::string CheckCell(const VTermScreenCell& c, char32_t glyph, int width, uint8_t attr) {
  if (Glyph(c) != glyph) return "glyph " + Describe(Glyph(c)) + " instead of " + Describe(glyph);
  if (c.width != width)
    return "width " + std::to_string(c.width) + " instead of " + std::to_string(width);
  // A blank shows only its background; its foreground is free.
  if (glyph != U' ' && (!VTERM_COLOR_IS_INDEXED(&c.fg) || c.fg.indexed.idx != Ansi(attr & 15)))
    return "foreground of attribute " + std::to_string(attr);
  if (!VTERM_COLOR_IS_INDEXED(&c.bg) || c.bg.indexed.idx != Ansi(attr >> 4))
    return "background of attribute " + std::to_string(attr);
  return "";
}

// Compares the whole terminal with the screen placed at (top, left); returns
// the first difference, or "".
inline std::string Compare(Emulator& em, const Screen& s, int top, int left, bool wide) {
  for (int row = 0; row < em.rows(); ++row) {
    for (int col = 0; col < em.cols(); ++col) {
      auto where = [&] {
        return " at terminal " + std::to_string(row) + "," + std::to_string(col);
      };
      int line = row - top, gc = col - left;
      VTermScreenCell c = em.At(row, col);
      if (line < 0 || line >= kLines || gc < 0 || gc >= kCols) {
        if (Glyph(c) != U' ') return "stray glyph " + Describe(Glyph(c)) + where();
        continue;
      }
      const Cell& cell = s.At(line, gc);
      std::string d;
      if (cell.cont) {
        if (gc == 0 || !s.At(line, gc - 1).wide) d = CheckCell(c, U' ', 1, cell.attr);
      } else if (!cell.wide) {
        d = CheckCell(c, cell.ch, 1, cell.attr);
      } else if (con::TerminalColumns(cell.ch, wide) == 2) {
        d = CheckCell(c, em.Stand(cell.ch), 2, cell.attr);
      } else {
        d = CheckCell(c, cell.ch, 1, cell.attr);
        if (d.empty())
          d = CheckCell(em.At(row, col + 1), con::NarrowPartner(cell.ch), 1, cell.attr);
      }
      if (!d.empty())
        return d + where() + " (grid " + std::to_string(line) + "," + std::to_string(gc) + ")";
    }
  }
  return "";
}

}  // namespace vterm_check

#include "console/screen.h"
#include "console/numbers.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace con {

Screen::Screen() {
  static std::atomic<uint64_t> next_id{1};
  id_ = next_id++;
  backgrounds_.fill(background_bit_);
}

void Screen::MoveTo(int line, int col) {
  // The Windows console refuses a move outside its buffer and keeps the cursor
  // where it was, so the next text follows the previous output.
  if (line < 0 || line >= kLines || col < 0 || col >= kCols) return;
  line_ = line;
  col_ = col;
}

void Screen::BlankPartner(int line, int col) {
  Cell& c = cells_[line][col];
  if (c.cont && col > 0) {
    Cell& lead = cells_[line][col - 1];
    lead.ch = U' ';
    lead.wide = false;
    dirty_[line] |= uint64_t{1} << (col - 1);
  } else if (c.wide && col + 1 < kCols) {
    Cell& tail = cells_[line][col + 1];
    tail.ch = U' ';
    tail.cont = false;
    dirty_[line] |= uint64_t{1} << (col + 1);
  }
}

static_assert(std::endian::native == std::endian::little, "a cell's glyph in the low bits of its word");

uint64_t Screen::AttrWord() const { return BitCast<uint64_t>(Cell{0, attr_, false, false}); }

uint64_t Screen::CellWord(char32_t ch, bool wide, bool cont) const {
  return AttrWord() | BitCast<uint64_t>(Cell{ch, 0, wide, cont});
}

void Screen::PutCell(char32_t ch, bool wide) {
  if (line_ >= kLines) return;  // past the last cell: dropped, never scrolled
  if (wide && col_ == kCols - 1) {
    // A two-column glyph does not fit in the last column: that column is
    // padded with a blank and the glyph goes to the start of the next line.
    PutCell(U' ', false);
    if (line_ >= kLines) return;
  }
  row_version_[line_] = version_;
  backgrounds_[line_] |= background_bit_;
  // Only the ends of what is written can cut a glyph in half: the first cell
  // (if it was a right half) and the last (if it was a left half). A wide
  // glyph's own right cell is overwritten anyway.
  BlankPartner(line_, col_);
  if (wide && cells_[line_][col_ + 1].wide) BlankPartner(line_, col_ + 1);
  dirty_[line_] |= uint64_t{wide ? 3u : 1u} << col_;
  Cell* c = &cells_[line_][col_];
  StoreCell(c, CellWord(ch, wide, false));
  if (wide) StoreCell(c + 1, CellWord(U' ', false, true));
  col_ += wide ? 2 : 1;
  if (col_ >= kCols) {
    col_ = 0;
    ++line_;
  }
}

void Screen::Write(std::string_view s) {
  ++version_;
  size_t i = 0;
  while (i < s.size() && line_ < kLines) {  // past the last cell all is dropped
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '\n') {
      ++i;
      col_ = 0;
      ++line_;
    } else if (b < 0x80) {
      // Most of what a frame writes is ASCII (blanks over the last places
      // of things, digits, the ground line): a cell a byte, no decoding, no
      // wrap padding, written a run at a time up to the end of the line.
      // Only the run's two ends can cut a two-column glyph in half: every
      // other cell's partner is inside the run and overwritten anyway.
      const size_t room = std::min(s.size() - i, static_cast<size_t>(kCols - col_));
      size_t n = 1;
      while (n < room && static_cast<unsigned char>(s[i + n]) < 0x80 && s[i + n] != '\n') ++n;
      const int last = col_ + static_cast<int>(n) - 1;
      BlankPartner(line_, col_);
      if (last != col_) BlankPartner(line_, last);
      row_version_[line_] = version_;
      backgrounds_[line_] |= background_bit_;
      dirty_[line_] |= (~uint64_t{0} >> (64 - n)) << col_;
      Cell* cell = &cells_[line_][col_];
      // Each cell one word: the byte (little-endian: the glyph's low bits)
      // over the attribute's word.
      const uint64_t attr_word = AttrWord();
      for (size_t k = 0; k < n; ++k) StoreCell(cell + k, attr_word | static_cast<unsigned char>(s[i + k]));
      i += n;
      col_ = last + 1;
      if (col_ == kCols) {
        col_ = 0;
        ++line_;
      }
    } else {
      // The game's glyphs are three bytes (CJK, arrows, box drawing, shapes):
      // read at once, as DecodeUtf8 would.
      char32_t ch;
      if ((b & 0xF0) == 0xE0 && s.size() - i >= 3 && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
          (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80) {
        ch = static_cast<char32_t>((b & 0x0F) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
                                   (static_cast<unsigned char>(s[i + 2]) & 0x3F));
        i += 3;
      } else {
        ch = DecodeUtf8(s, i);
      }
      PutCell(ch, ch >= 0x80);  // an overlong form of ASCII stays one column
    }
  }
}

// These two run over every cell of the grid (2220), several times in a
// flash frame.

void Screen::Cls() {
  // As words (the compiler stores two at a time): a Cell assigned as a
  // struct is stored field by field, and read back whole for the next,
  // which waits until those stores are done.
  const uint64_t blank = CellWord(U' ', false, false);
  for (auto& row : cells_)
    for (Cell& cell : row) StoreCell(&cell, blank);
  line_ = 0;
  col_ = 0;
  backgrounds_.fill(background_bit_);
  row_version_.fill(++version_);
  cleared_ = version_;
  dirty_.fill(kAllColumns);
  ++wipes_;
}

void Screen::Recolor(uint8_t attr) {
  // Only the attribute bytes, four cells a step: a byte store a cell is
  // quicker here than reading and writing whole words.
  static_assert(kCols % 4 == 0);
  for (auto& row : cells_)
    for (int col = 0; col < kCols; col += 4)
      row[col].attr = row[col + 1].attr = row[col + 2].attr = row[col + 3].attr = attr;
  SetAttr(attr);
  backgrounds_.fill(background_bit_);
  recolored_ = ++version_;
  dirty_.fill(kAllColumns);
  ++wipes_;
}

std::string Screen::LineText(int line) const {
  std::string out;
  for (const Cell& c : cells_[line])
    if (!c.cont) AppendUtf8(out, c.ch);
  return out;
}

char32_t DecodeUtf8(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t ch = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    ch = (ch << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return ch;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace con

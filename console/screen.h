// The 60x37 console grid: the one place where every rule of text output lives
// (width rule, wrap, refused cursor moves, glyph halves, "cls", "color XY").
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace con {

inline constexpr int kCols = 60;
inline constexpr int kLines = 37;

// One character cell. A two-column glyph lives in its left cell (`wide` set);
// the right cell is its continuation (`cont` set) and carries no glyph.
struct Cell {
  char32_t ch = U' ';
  uint8_t attr = 0x07;
  bool wide = false;
  bool cont = false;
  // Always 0: with no undefined padding byte, rows of cells compare as bytes.
  uint8_t zero = 0;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 8);

// Stores a cell given as its word in one 8-byte store. A Cell made from a
// word and assigned is stored field by field, and a read of the whole cell
// soon after waits until those smaller stores are done.
inline void StoreCell(Cell* cell, uint64_t word) { std::memcpy(static_cast<void*>(cell), &word, sizeof word); }

class Screen {
 public:
  Screen();

  // Moves the cursor; a place outside the grid is refused and the cursor stays.
  void MoveTo(int line, int col);
  // Sets the current attribute (foreground low nibble, background high nibble).
  void SetAttr(uint8_t attr) {
    attr_ = attr;
    background_bit_ = static_cast<uint16_t>(1u << (attr >> 4));
  }
  uint8_t Attr() const { return attr_; }
  // Writes UTF-8 text at the cursor in the current attribute: ASCII one column,
  // any other character two; "\n" goes to column 0 of the next line; text past
  // column 59 wraps to the next line; text past the last cell is dropped.
  void Write(std::string_view utf8);
  // "cls": every cell blank in the current attribute, cursor to line 0, column 0.
  void Cls();
  // "color XY": recolours every cell, keeps the text, makes XY current.
  void Recolor(uint8_t attr);

  int CursorLine() const { return line_; }
  int CursorCol() const { return col_; }
  const Cell& At(int line, int col) const { return cells_[line][col]; }
  // The text of one line as UTF-8 (continuation cells skipped).
  std::string LineText(int line) const;
  // Counts every change; a presenter can skip a frame in which nothing changed.
  uint64_t Version() const { return version_; }
  // Counts the commands that change every cell at once ("cls", "color XY").
  uint64_t Wipes() const { return wipes_; }
  // The version of the latest change that touched `line`: a presenter that
  // has shown version v of this screen need not look at rows at or below v.
  uint64_t RowVersion(int line) const { return std::max(row_version_[line], recolored_); }
  // Tells screens apart (copies keep it: a copy continues the same history).
  uint64_t Id() const { return id_; }
  // The columns of `line` that changes touched since the last ClearDirty(),
  // one bit per column (bit 0 is column 0).
  uint64_t DirtyColumns(int line) const { return dirty_[line]; }
  // The version at the last ClearDirty(): a presenter that has shown exactly
  // this version need look at the dirty columns only.
  uint64_t DirtySince() const { return dirty_since_; }
  // Whether `line` is one blank repeated, as "cls" leaves every line and a
  // "color XY" keeps such a line; any write to the line clears it (even one
  // that leaves it blank: a presenter takes a false "no" as a look at it).
  bool BlankLine(int line) const { return row_version_[line] == cleared_; }
  // The version of the latest write or "cls" on `line`, a recolour not
  // counted: the line's glyphs (and so its blanks) are the same while it is.
  uint64_t GlyphsVersion(int line) const { return row_version_[line]; }
  // The backgrounds the cells of `line` may have, one bit each (bit b for
  // background b): every one they have, and perhaps some they had. A single
  // bit is exact: every cell has that background.
  uint16_t Backgrounds(int line) const { return backgrounds_[line]; }
  // Called once the screen has been presented.
  void ClearDirty() {
    dirty_.fill(0);
    dirty_since_ = version_;
  }

 private:
  static constexpr uint64_t kAllColumns = ~uint64_t{0} >> (64 - kCols);
  void PutCell(char32_t ch, bool wide);
  // A cell in the current attribute, made as one word so that it is
  // stored at once: the attribute's alone, and a whole cell's.
  uint64_t AttrWord() const;
  uint64_t CellWord(char32_t ch, bool wide, bool cont) const;
  void BlankPartner(int line, int col);

  std::array<std::array<Cell, kCols>, kLines> cells_{};
  int line_ = 0;
  int col_ = 0;  // col_ == kCols only transiently; line_ == kLines means past the end
  uint8_t attr_ = 0x07;
  uint16_t background_bit_ = 1;  // attr_'s background, as Backgrounds() has it
  uint64_t version_ = 0;
  uint64_t wipes_ = 0;
  // The version of the latest "cls" or write on each line: a recolour is
  // kept apart (recolored_), so that a line last touched by "cls" is known
  // blank without a flag for every write to clear.
  std::array<uint64_t, kLines> row_version_{};
  uint64_t cleared_ = 0, recolored_ = 0;  // versions of the latest "cls" and "color XY"
  std::array<uint16_t, kLines> backgrounds_;
  std::array<uint64_t, kLines> dirty_{};
  uint64_t dirty_since_ = 0;
  uint64_t id_;
};

// Decodes one UTF-8 code point from `s` starting at `i` (advancing `i`);
// malformed bytes decode as U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i);
// Encodes a code point as UTF-8 and appends it to `out`.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace con

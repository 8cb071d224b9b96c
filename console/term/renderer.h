// Turns the Screen model into terminal bytes: only the cells that differ from
// what the terminal already shows, inside one synchronized update.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace con {

class Renderer {
 public:
  Renderer();

  // Whether every renderer may take AVX2's four cells a step where the
  // processor has it (the default; the bytes are the same), so that tests
  // can run the SSE2 loops too. Returns whether AVX2 is now in use.
  static bool AllowAvx2(bool allow);

  // How the terminal draws East Asian Ambiguous characters (two columns when
  // set up for CJK text). Forgets what the terminal shows.
  void SetWideAmbiguous(bool wide);
  bool WideAmbiguous() const { return wide_; }
  // Terminal row and column (0-based) of the grid's top-left cell. Forgets
  // what the terminal shows.
  void SetOrigin(int top, int left);
  // Forgets what the terminal shows: the next frame clears it and sends every
  // cell that differs from a blank.
  void Invalidate() { valid_ = false; }
  // Whether the terminal's cursor is shown, at the screen's cursor place
  // (a console shows it until the game hides it). Off by default.
  void SetCursorVisible(bool on) { cursor_visible_ = on; }
  // The terminal may show or hide its cursor whatever it did (it was given
  // back and taken again): the next frame says which.
  void ForgetCursor() { cursor_shown_ = -1; }
  // The next frame has cursor bytes to send even if no cell changed.
  bool CursorPending() const { return cursor_shown_ != (cursor_visible_ ? 1 : 0); }

  // Appends the bytes that bring the terminal from what it shows to `screen`:
  // cursor moves, colours and glyphs of the changed cells only, between
  // CSI ?2026h and CSI ?2026l. Appends nothing when nothing differs. A blank
  // shows only its background, so its foreground colour is not sent. Only
  // rows the screen changed since the last frame of the same screen are
  // looked at. After Invalidate the terminal is cleared in the background
  // most blanks have, and only the cells that differ from it are sent.
  void Frame(const Screen& screen, std::string& out);

  // The screen as lines of coloured text for the normal screen (no cursor
  // moves): lines up to the last one with something visible, each ended by
  // an attribute reset and a line break.
  void Dump(const Screen& screen, std::string& out) const;

  // SGR for a console attribute: foreground 30+n / 90+n, background 40+n /
  // 100+n, n with the blue and red bits swapped.
  static void AppendSgr(uint8_t attr, std::string& out);
  // A cell's glyph as the terminal must receive it so that it covers the
  // cell's columns (one, or two for a two-column glyph).
  void AppendGlyph(const Cell& cell, std::string& out) const;

 private:
  struct Sink;
  void MoveTo(const Screen& screen, int line, int col, Sink& out);
  bool Resendable(const Screen& screen, int line, int from, int to) const;
  static void PutRelative(int n, char final, Sink& out);
  void SetColour(const Cell& cell, Sink& out);
  void PutGlyph(const Cell& cell, Sink& out) const;
  // Sends a cell where the cursor is: its colours where they differ, then
  // its glyph.
  void PutCell(const Cell& cell, Sink& out);
  // Sends the cell at `col` of `line` (`width` columns of it), moving there
  // first unless the last cell sent ends there.
  void Send(const Screen& screen, const Cell* row, int line, int col, int width, Sink& out);
  // Sends every cell of `columns` on an erased line, a run of neighbouring
  // cells at a time: inside a run the cursor is already where each next
  // cell goes. A two-column glyph's right half goes with its left.
  void SendRuns(const Screen& screen, const Cell* row, int line, uint64_t columns, Sink& out);
  // Erases the whole line to one background with a single ECH when that costs
  // fewer bytes than sending its changed blanks one by one. Only worth
  // looking for after "cls" or a "color XY", which change every cell.
  // `shown_backgrounds`: the backgrounds the line may show, one bit each.
  // Returns the columns whose cells still differ from what is shown;
  // `send_all` tells that the line was erased and the screen's cells taken
  // as shown, so that every column returned is to be sent as it stands.
  uint64_t EraseLineIfCheaper(const Screen& screen, int line, uint16_t shown_backgrounds, Sink& out,
                              bool& send_all);
  // Moves to the start of `line` and erases it to background `bg` (ECH).
  void EraseLine(const Screen& screen, int line, int bg, Sink& out);
  void Clear(const Screen& screen, Sink& out);
  void PlaceCursor(const Screen& screen, Sink& out);

  // The terminal bytes of recently drawn non-ASCII glyphs, by code point.
  struct GlyphBytes {
    char32_t ch = 0;  // 0: empty (ASCII never comes here)
    bool wide = false;
    uint8_t size = 0;
    char bytes[8] = {};  // at most 4 for the glyph and 3 for a partner
  };
  mutable std::array<GlyphBytes, 256> glyphs_{};
  mutable size_t glyphs_kept_ = 0;
  // Works out the bytes of a glyph not kept yet, kept in the free slot
  // `free` (the glyph's own slot being `home`).
  GlyphBytes& Learn(const Cell& cell, size_t home, size_t free) const;

  std::array<std::array<Cell, kCols>, kLines> shown_{};
  // What is known of each shown line from the last time it was looked at.
  struct LineMemo {
    // The backgrounds it shows (its screen's Backgrounds then): all 16 when
    // not known.
    uint16_t backgrounds = 0xFFFF;
    // The line's blank columns, counted while the screen's GlyphsVersion of
    // the line was `glyphs_version`: a recolour changes no glyph, and the
    // second flash of a blast needs no second count.
    uint64_t blanks = 0;
    uint64_t glyphs_version = ~uint64_t{0};
    void Remember(uint64_t blank_columns, uint64_t version) {
      blanks = blank_columns;
      glyphs_version = version;
    }
  };
  std::array<LineMemo, kLines> memo_{};
  bool valid_ = false;
  uint64_t wipes_seen_ = 0;  // the screen's Wipes() at the last frame
  bool wide_ = false;
  int top_ = 0, left_ = 0;
  int cur_line_ = -1, cur_col_ = -1;  // grid coordinates of the cursor; -1 unknown
  int fg_ = -1, bg_ = -1;             // current terminal colours; -1 unknown
  bool cursor_visible_ = false;
  int cursor_shown_ = -1;  // the terminal's cursor: 1 shown, 0 hidden, -1 unknown
  // The screen (and its version) the terminal shows: rows not changed since
  // then are skipped.
  uint64_t seen_id_ = 0, seen_version_ = 0;
};

}  // namespace con

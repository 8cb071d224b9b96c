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

  // How the terminal draws East Asian Ambiguous characters (two columns when
  // set up for CJK text). Forgets what the terminal shows.
  void SetWideAmbiguous(bool wide);
  bool WideAmbiguous() const { return wide_; }
  // Terminal row and column (0-based) of the grid's top-left cell. Forgets
  // what the terminal shows.
  void SetOrigin(int top, int left);
  // Forgets what the terminal shows: the next frame clears it and sends every cell.
  void Invalidate() { valid_ = false; }

  // Appends the bytes that bring the terminal from what it shows to `screen`:
  // cursor moves, colours and glyphs of the changed cells only, between
  // CSI ?2026h and CSI ?2026l. Appends nothing when nothing differs. A blank
  // shows only its background, so its foreground colour is not sent.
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
  void MoveTo(const Screen& screen, int line, int col, std::string& out);
  void SetColour(const Cell& cell, std::string& out);
  // Erases the whole line to one background with a single ECH when that costs
  // fewer bytes than sending its changed blanks one by one. Only worth
  // looking for after "cls" or a "color XY", which change every cell.
  void EraseLineIfCheaper(const Screen& screen, int line, std::string& out);

  std::array<std::array<Cell, kCols>, kLines> shown_{};
  bool valid_ = false;
  uint64_t wipes_seen_ = 0;  // the screen's Wipes() at the last frame
  bool wide_ = false;
  int top_ = 0, left_ = 0;
  int cur_line_ = -1, cur_col_ = -1;  // grid coordinates of the cursor; -1 unknown
  int fg_ = -1, bg_ = -1;             // current terminal colours; -1 unknown
};

}  // namespace con

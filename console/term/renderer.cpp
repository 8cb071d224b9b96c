#include "console/term/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "console/term/line_scan.h"
#include "console/term_width.h"
#include "console/numbers.h"

namespace con {

namespace {

// Console colour numbers have blue in bit 0 and red in bit 2; ANSI the reverse.
int AnsiColour(int nibble) { return (nibble & 0b1010) | (nibble & 1) << 2 | (nibble & 4) >> 2; }

int FgCode(int nibble) { return (nibble & 8 ? 90 : 30) + (AnsiColour(nibble) & 7); }
int BgCode(int nibble) { return (nibble & 8 ? 100 : 40) + (AnsiColour(nibble) & 7); }

int Digits(int v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; }

}  // namespace

// Gathers a frame's bytes in a fixed buffer and moves them to the output
// string in a few large appends: a byte costs one store instead of a
// string's length and capacity bookkeeping. Callers make room first.
struct Renderer::Sink {
  // Enough for one grid row, the most any caller asks room for: each cell a
  // move (14), a colour (10) and a glyph (7, stored as 8), plus a line erase.
  static constexpr size_t kRowBytes = kCols * 32 + 32;

  explicit Sink(std::string& o) : out(o) {}
  ~Sink() { Flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void Room(size_t n) {
    if (static_cast<size_t>(buf + sizeof buf - p) < n) Flush();
  }
  void Flush() {
    out.append(buf, static_cast<size_t>(p - buf));
    p = buf;
  }
  // Bytes written so far, flushed or not.
  size_t Size() const { return out.size() + static_cast<size_t>(p - buf); }

  void Put(char c) { *p++ = c; }
  void Put(const char* s, size_t n) {
    std::memcpy(p, s, n);
    p += n;
  }
  template <size_t N>
  void Put(const char (&s)[N]) {
    Put(s, N - 1);
  }
  void Int(int v) {
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
  }

  std::string& out;
  char buf[2 * kRowBytes];
  char* p = buf;
};

bool Renderer::AllowAvx2(bool allow) {
#ifdef FLIPSIDE_AVX2
  avx2 = allow && has_avx2;
  return avx2;
#else
  (void)allow;
  return false;
#endif
}

Renderer::Renderer() {
  for (auto& row : shown_) row.fill(kUnknown);
}

void Renderer::SetWideAmbiguous(bool wide) {
  wide_ = wide;
  valid_ = false;
  glyphs_.fill(GlyphBytes{});
  glyphs_kept_ = 0;
}

void Renderer::SetOrigin(int top, int left) {
  top_ = top;
  left_ = left;
  valid_ = false;
}

void Renderer::AppendSgr(uint8_t attr, std::string& out) {
  Sink sink(out);
  sink.Put("\x1b[");
  sink.Int(FgCode(attr & 15));
  sink.Put(';');
  sink.Int(BgCode(attr >> 4));
  sink.Put('m');
}

void Renderer::AppendGlyph(const Cell& cell, std::string& out) const {
  Sink sink(out);
  PutGlyph(cell, sink);
}

void Renderer::PutGlyph(const Cell& cell, Sink& out) const {
  if (cell.cont) {
    out.Put(' ');  // a right half without its glyph: only its blank is left
    return;
  }
  if (cell.ch < 0x80) {
    out.Put(static_cast<char>(cell.ch));
    return;
  }
  // A game draws the same hundred glyphs or so over and over: their bytes
  // are worked out once (width lookup, UTF-8, the partner of a narrow-drawn
  // one) and kept in a table by code point, a glyph in the first free slot
  // from its own.
  const size_t home = (cell.ch * 0x9E3779B1u) >> 24;  // the top 8 bits: 256 slots
  static_assert(std::tuple_size_v<decltype(glyphs_)> == 256);
  const GlyphBytes* g = &glyphs_[home];
  for (size_t i = home; g->ch != cell.ch || g->wide != cell.wide; g = &glyphs_[i = (i + 1) % glyphs_.size()]) {
    if (g->ch == 0) [[unlikely]] {
      g = &Learn(cell, home, i);
      break;
    }
  }
  // All eight bytes at once (callers leave room for them), the glyph's kept.
  std::memcpy(out.p, g->bytes, sizeof g->bytes);
  out.p += g->size;
}

Renderer::GlyphBytes& Renderer::Learn(const Cell& cell, size_t home, size_t free) const {
  // Three quarters full: the table starts again (a game never gets there).
  if (++glyphs_kept_ > glyphs_.size() * 3 / 4) {
    glyphs_.fill(GlyphBytes{});
    glyphs_kept_ = 1;
    free = home;
  }
  GlyphBytes& g = glyphs_[free];
  std::string bytes;
  AppendUtf8(bytes, cell.ch);
  if (cell.wide && TerminalColumns(cell.ch, wide_) == 1) AppendUtf8(bytes, NarrowPartner(cell.ch));
  g.ch = cell.ch;
  g.wide = cell.wide;
  g.size = static_cast<uint8_t>(bytes.size());
  std::memcpy(g.bytes, bytes.data(), bytes.size());
  return g;
}

void Renderer::SetColour(const Cell& cell, Sink& out) {
  int fg = cell.attr & 15, bg = cell.attr >> 4;
  if (Blank(cell) && fg_ >= 0) fg = fg_;  // a blank's foreground is never seen
  if (fg == fg_ && bg == bg_) return;
  out.Put("\x1b[");
  if (fg != fg_) out.Int(FgCode(fg));
  if (fg != fg_ && bg != bg_) out.Put(';');
  if (bg != bg_) out.Int(BgCode(bg));
  out.Put('m');
  fg_ = fg;
  bg_ = bg;
}

namespace {

// Bytes of "CSI n X" (n left out when it is 1).
int RelativeCost(int n) { return n > 1 ? 3 + Digits(n) : 3; }

}  // namespace

// "CSI n X", with n left out when it is 1.
void Renderer::PutRelative(int n, char final, Sink& out) {
  out.Put("\x1b[");
  if (n > 1) out.Int(n);
  out.Put(final);
}

// One or two unchanged ASCII cells that look right in the current colours
// cost fewer bytes to send again than a move over them.
bool Renderer::Resendable(const Screen& screen, int line, int from, int to) const {
  for (int c = from; c < to; ++c) {
    const Cell& s = screen.At(line, c);
    if (s.wide || s.cont || s.ch >= 0x80 || (s.attr >> 4) != bg_ || !(Blank(s) || (s.attr & 15) == fg_)) return false;
  }
  return true;
}

void Renderer::MoveTo(const Screen& screen, int line, int col, Sink& out) {
  if (cur_line_ == line && cur_col_ == col) return;
  // Straight down a line (one line's erase after another's): IND, two
  // bytes, is the cheapest there is.
  if (line == cur_line_ + 1 && col == cur_col_ && col >= 0) {
    out.Put("\x1b" "D");
    cur_line_ = line;
    return;
  }
  // Right along the same line (over a gap between glyphs, the commonest
  // move): CSI C, or one or two cells sent again, as the weighing below
  // would choose. An absolute move costs at least six bytes, CSI C at most
  // five, and a carriage return and a move right never less than CSI C.
  if (line == cur_line_ && col > cur_col_ && cur_col_ >= 0) {
    const int gap = col - cur_col_;
    if (gap <= 2 && Resendable(screen, line, cur_col_, col)) {
      for (int c = cur_col_; c < col; ++c) out.Put(static_cast<char>(screen.At(line, c).ch));
    } else {
      PutRelative(gap, 'C', out);
    }
    cur_col_ = col;
    return;
  }
  // Otherwise the cheapest of: an absolute move; a vertical move (IND for
  // one line down, which cannot scroll since the target row exists)
  // followed by a horizontal one (backspaces, a carriage return and a move
  // right, CSI C or D).
  const int abs_cost = 4 + Digits(top_ + line + 1) + Digits(left_ + col + 1);
  enum class V { None, Ind, Csi } v = V::None;
  enum class H { None, Backspace, Right, Left, Return } h = H::None;
  int cost = abs_cost + 1;
  if (cur_line_ >= 0 && cur_col_ >= 0) {
    int v_cost = 0;
    if (line == cur_line_ + 1) {
      v = V::Ind;
      v_cost = 2;
    } else if (line != cur_line_) {
      v = V::Csi;
      v_cost = RelativeCost(std::abs(line - cur_line_));
    }
    int h_cost = 0;
    if (col < cur_col_) {
      const int back = cur_col_ - col;
      h = back <= 2 ? H::Backspace : H::Left;
      h_cost = back <= 2 ? back : RelativeCost(back);
    } else if (col > cur_col_) {
      const int gap = col - cur_col_;
      h = H::Right;
      h_cost = RelativeCost(gap);
    }
    const int to_col = left_ + col;  // columns right of the terminal's first
    const int return_cost = 1 + (to_col > 0 ? RelativeCost(to_col) : 0);
    if (col != cur_col_ && return_cost < h_cost) {
      h = H::Return;
      h_cost = return_cost;
    }
    cost = v_cost + h_cost;
  }
  if (cost >= abs_cost) {
    out.Put("\x1b[");
    out.Int(top_ + line + 1);
    out.Put(';');
    out.Int(left_ + col + 1);
    out.Put('H');
  } else {
    if (v == V::Ind) out.Put("\x1b" "D");
    if (v == V::Csi) PutRelative(std::abs(line - cur_line_), line > cur_line_ ? 'B' : 'A', out);
    switch (h) {
      case H::None:
        break;
      case H::Backspace:
        for (int c = col; c < cur_col_; ++c) out.Put('\b');
        break;
      case H::Right:
        PutRelative(col - cur_col_, 'C', out);
        break;
      case H::Left:
        PutRelative(cur_col_ - col, 'D', out);
        break;
      case H::Return:
        out.Put('\r');
        if (left_ + col > 0) PutRelative(left_ + col, 'C', out);
        break;
    }
  }
  cur_line_ = line;
  cur_col_ = col;
}

uint64_t Renderer::EraseLineIfCheaper(const Screen& screen, int line, uint16_t shown_backgrounds, Sink& out,
                                      bool& send_all) {
  send_all = false;
  auto& shown = shown_[line];
  const Cell* row = &screen.At(line, 0);
  LineMemo& memo = memo_[line];
  // Most lines of a recoloured or cleared screen are one blank from end to
  // end, and so was the line shown before: they are told apart at once.
  // (The screen knows its blank lines; one it does not know as blank goes
  // the long way below, to the same bytes.)
  if (screen.BlankLine(line) && Blank(shown[0]) && Uniform(shown.data())) {
    const int bg = row[0].attr >> 4;
    // Every cell changes and none was right: the erase is the cheapest.
    if (bg != shown[0].attr >> 4) EraseLine(screen, line, bg, out);
    // Either way the line now looks like the screen's, blank for blank.
    std::memcpy(shown.data(), row, sizeof shown);
    memo.Remember(kAllColumns, screen.GlyphsVersion(line));
    return 0;
  }
  // A line all in one background that the line shown has nowhere (a flash
  // over the field, the field over a flash): every blank changes, and no
  // cell was right already, its attribute being new. Only its blanks need
  // counting, and a recolour (the second flash of a blast) leaves them as
  // they were.
  Tally tally;
  uint64_t looks_different = 0;  // zero: not worked out
  const uint16_t backgrounds = screen.Backgrounds(line);
  if (Ones(backgrounds) == 1 && (backgrounds & shown_backgrounds) == 0) {
    if (memo.glyphs_version != screen.GlyphsVersion(line)) memo.Remember(BlankColumns(row), screen.GlyphsVersion(line));
    tally.blanks = tally.changed = Ones(memo.blanks);
    const auto bg = static_cast<uint8_t>(std::countr_zero(backgrounds) << 4);
    if (tally.blanks > 0) tally.bg_or = tally.bg_and = Bits(Cell{U' ', bg, false, false});
    tally.blank_columns = memo.blanks;
  } else {
    // A line of one glyph repeated (the ground line) has no blank to erase.
    if (!Blank(row[0]) && Uniform(row)) {
      memo.Remember(0, screen.GlyphsVersion(line));
      return DiffColumns(row, shown.data());
    }
    // Nor has a line with a dozen cells or fewer that look different: the
    // erase could save no more than their blanks. After a clear in another
    // foreground every blank differs as bytes but not to the eye, so the
    // count is of the cells that look different. Worth a look when the
    // line keeps its background (after a clear; a flash changes it).
    if (((row[0].attr ^ shown[0].attr) & 0xF0) == 0) {
      // A few differing words are sent as they are. After a clear in
      // another foreground every blank differs as a word, as the last
      // column's blank tells: the count of words would be wasted.
      const Cell& last = row[kCols - 1];
      if (!(Blank(last) && Blank(shown[kCols - 1]) && last != shown[kCols - 1])) {
        const uint64_t differ = DiffColumns(row, shown.data());
        if (Ones(differ) <= 12) return differ;
      }
      looks_different = LooksDifferentColumns(row, shown.data());
      if (Ones(looks_different) <= 12) {
        TakeAllBut(looks_different, row, shown.data());
        return looks_different;
      }
    }
    tally = TallyLine(row, shown.data());
    memo.Remember(tally.blank_columns, screen.GlyphsVersion(line));
  }
  int changed = tally.changed, kept = tally.kept;
  const int blanks = tally.blanks;
  const uint64_t bg_or = tally.bg_or, bg_and = tally.bg_and, blank_columns = tally.blank_columns;
  int bg = BgOf(bg_or);
  const bool one_background = ((bg_or ^ bg_and) & kBgBits) == 0;
  if (!one_background && blanks > 0) {
    // Blanks of several backgrounds: the erase takes the one most of the
    // changed blanks have, and the blanks of the others that looked right
    // must be sent again.
    int changed_blanks[16] = {}, same_blanks[16] = {};
    for (int col = 0; col < kCols; ++col) {
      if (!Blank(row[col])) {
        col += row[col].wide ? 1 : 0;
        continue;
      }
      ++(LooksSame(row[col], shown[col]) ? same_blanks : changed_blanks)[row[col].attr >> 4];
    }
    bg = 0;
    for (int b = 1; b < 16; ++b)
      if (changed_blanks[b] > changed_blanks[bg]) bg = b;
    kept += blanks - changed - same_blanks[bg];
    changed = changed_blanks[bg];
  }
  // A move, a colour and the erase cost about a dozen bytes; each blank they
  // cover saves one, each cell that was right already costs its glyph again.
  if (changed <= 12 + kept) {
    if (looks_different == 0) return DiffColumns(row, shown.data());
    // Blanks that differ in their unseen foreground alone need no look.
    TakeAllBut(looks_different, row, shown.data());
    return looks_different;
  }
  EraseLine(screen, line, bg, out);
  if (one_background) {
    // Every blank has the erased background: every other cell is sent, and
    // then the line shows the screen's.
    std::memcpy(shown.data(), row, sizeof shown);
    send_all = true;
    return ~blank_columns & kAllColumns;
  }
  // The erased cells. The blanks of that background look the same and are
  // taken as they are, so that only the other cells differ as words.
  const Cell erased{U' ', static_cast<uint8_t>(bg << 4 | fg_), false, false};
  uint64_t differ = 0;
  const uint64_t erased_look = Bits(erased) & ~kFgBits;
  for (int col = 0; col < kCols; ++col) {
    const uint64_t c = Bits(row[col]);
    const bool same = (c & ~kFgBits) == erased_look;
    shown[col] = same ? row[col] : erased;
    differ |= uint64_t{!same} << col;
  }
  return differ;
}

void Renderer::EraseLine(const Screen& screen, int line, int bg, Sink& out) {
  MoveTo(screen, line, 0, out);
  const Cell blank{U' ', static_cast<uint8_t>(bg << 4 | (fg_ >= 0 ? fg_ : 7)), false, false};
  SetColour(blank, out);
  // ECH fills with the current background and leaves the cursor in place.
  static_assert(kCols == 60);
  out.Put("\x1b[60X");
}

void Renderer::Clear(const Screen& screen, Sink& out) {
  // Most blanks share one background (black, or the grey of a banner
  // screen): clearing in it leaves only the other cells to send. The
  // terminal fills cleared cells with the current background.
  std::array<int, 16> blanks{};
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kCols; ++col)
      if (Blank(screen.At(line, col))) ++blanks[screen.At(line, col).attr >> 4];
  const int bg = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  out.Put("\x1b[0;");
  out.Int(BgCode(bg));
  out.Put("m\x1b[2J");
  const uint64_t blank = Bits(Cell{U' ', static_cast<uint8_t>(bg << 4 | 7), false, false});
  for (auto& row : shown_)
    for (Cell& cell : row) StoreCell(&cell, blank);
  fg_ = -1;  // the terminal's default, which no cell asks for
  bg_ = bg;
  cur_line_ = cur_col_ = -1;
}

void Renderer::PlaceCursor(const Screen& screen, Sink& out) {
  if (cursor_visible_) {
    // Past the last cell the console keeps the cursor on the last line.
    MoveTo(screen, std::min(screen.CursorLine(), kLines - 1), screen.CursorCol(), out);
    if (cursor_shown_ != 1) out.Put("\x1b[?25h");
    cursor_shown_ = 1;
  } else if (cursor_shown_ != 0) {
    out.Put("\x1b[?25l");
    cursor_shown_ = 0;
  }
}

// A cell's colour, if the terminal's differs, and its glyph: mostly a cell
// in the colours of the last one sent, an ASCII byte. The calls (and their
// set-up) are made only when there is something more to send.
inline __attribute__((always_inline)) void Renderer::PutCell(const Cell& cell, Sink& out) {
  if (cell.attr != (fg_ | bg_ << 4) && !(Blank(cell) && fg_ >= 0 && cell.attr >> 4 == bg_)) SetColour(cell, out);
  if (cell.ch < 0x80 && !cell.cont)
    out.Put(static_cast<char>(cell.ch));
  else
    PutGlyph(cell, out);
}

// Mostly the cell right after the last one sent: the move is made only
// when it is not.
inline __attribute__((always_inline)) void Renderer::Send(const Screen& screen, const Cell* row, int line, int col,
                                                           int width, Sink& out) {
  if (col != cur_col_ || line != cur_line_) MoveTo(screen, line, col, out);
  PutCell(row[col], out);
  cur_col_ = col + width;
  // After the grid's last column the terminal may hold the cursor in a
  // pending wrap; the next row starts with an absolute move anyway.
  if (cur_col_ >= kCols) cur_line_ = cur_col_ = -1;
}

void Renderer::SendRuns(const Screen& screen, const Cell* row, int line, uint64_t columns, Sink& out) {
  while (columns != 0) {
    int col = std::countr_zero(columns);
    const int end = col + std::countr_one(columns >> col);
    MoveTo(screen, line, col, out);
    while (col < end) {
      PutCell(row[col], out);
      col += row[col].wide && col + 1 < kCols ? 2 : 1;
    }
    columns &= ~uint64_t{0} << col;
    cur_col_ = col;
    // After the grid's last column the terminal may hold the cursor in a
    // pending wrap; the next row starts with an absolute move anyway.
    if (col >= kCols) cur_line_ = cur_col_ = -1;
  }
}

void Renderer::Frame(const Screen& screen, std::string& out_string) {
  const size_t start = out_string.size();
  Sink out(out_string);
  out.Room(Sink::kRowBytes);
  out.Put("\x1b[?2026h");
  const size_t body = out.Size();
  const bool wiped = !valid_ || screen.Wipes() != wipes_seen_;
  wipes_seen_ = screen.Wipes();
  // Rows the screen has not changed since the frame last shown need no look,
  // as long as it is the same screen and its history went forward.
  const bool every_row = !valid_ || screen.Id() != seen_id_ || screen.Version() < seen_version_;
  if (!valid_) {
    Clear(screen, out);
    valid_ = true;
  }
  // The screen keeps which columns changed since it was last presented; when
  // that was the frame shown here, only those need a look.
  const bool dirty_only = !every_row && !wiped && screen.DirtySince() == seen_version_;
  // Blanks counted on another screen, or on another version of this one,
  // tell nothing of this one's.
  if (every_row) memo_.fill(LineMemo{});
  for (int line = 0; line < kLines; ++line) {
    if (!every_row && screen.RowVersion(line) <= seen_version_) continue;
    // Once this line is dealt with, the terminal shows the screen's.
    const uint16_t shown_backgrounds = memo_[line].backgrounds;
    memo_[line].backgrounds = screen.Backgrounds(line);
    auto& shown = shown_[line];
    out.Room(Sink::kRowBytes);
    const Cell* row = &screen.At(line, 0);
    uint64_t columns = screen.DirtyColumns(line);
    if (wiped) {
      bool send_all;
      columns = EraseLineIfCheaper(screen, line, shown_backgrounds, out, send_all);
      if (send_all) {
        SendRuns(screen, row, line, columns, out);
        continue;
      }
    } else if (!dirty_only) {
      // Rewritten with the same cells (the status lines, every frame).
      if (std::memcmp(row, shown.data(), sizeof shown) == 0) continue;
      columns = DiffColumns(row, shown.data());
    }
    for (int next = 0; columns != 0;) {  // `next`: the first column not yet dealt with
      int col = std::countr_zero(columns);
      columns &= columns - 1;
      if (col < next || Bits(row[col]) == Bits(shown[col])) continue;
      // A glyph's right half that differs is dealt with from its left half.
      if (row[col].cont && col > 0 && row[col - 1].wide) --col;
      const Cell& cell = row[col];
      const int width = cell.wide && col + 1 < kCols ? 2 : 1;
      next = col + width;
      const bool changed = !LooksSame(cell, shown[col]) ||
                           (width == 2 && row[col + 1] != shown[col + 1]);
      if (!changed) {
        // A blank that only looks the same is taken as it is, so that the
        // row compares as bytes next time.
        shown[col] = cell;
        continue;
      }
      Send(screen, row, line, col, width, out);
      shown[col] = cell;
      if (width == 2) shown[col + 1] = row[col + 1];
    }
  }
  seen_id_ = screen.Id();
  seen_version_ = screen.Version();
  out.Room(Sink::kRowBytes);
  PlaceCursor(screen, out);
  if (out.Size() == body) {
    out.p = out.buf;
    out_string.resize(start);
    return;
  }
  out.Put("\x1b[?2026l");
}

void Renderer::Dump(const Screen& screen, std::string& out) const {
  auto blank = [](const Cell& c) {
    return !c.wide && (c.ch == U' ' || c.cont) && (c.attr >> 4) == 0;
  };
  int last_line = -1;
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kCols; ++col)
      if (!blank(screen.At(line, col))) last_line = line;
  for (int line = 0; line <= last_line; ++line) {
    int end = kCols;
    while (end > 0 && blank(screen.At(line, end - 1))) --end;
    int attr = -1;
    for (int col = 0; col < end;) {
      const Cell& cell = screen.At(line, col);
      if (cell.attr != attr) {
        AppendSgr(cell.attr, out);
        attr = cell.attr;
      }
      AppendGlyph(cell, out);
      col += cell.wide ? 2 : 1;
    }
    out += "\x1b[0m\r\n";
  }
}

}  // namespace con

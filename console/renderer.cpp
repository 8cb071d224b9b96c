#include "console/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "console/term_width.h"

namespace con {

namespace {

// Console colour numbers have blue in bit 0 and red in bit 2; ANSI the reverse.
int AnsiColour(int nibble) { return (nibble & 0b1010) | (nibble & 1) << 2 | (nibble & 4) >> 2; }

int FgCode(int nibble) { return (nibble & 8 ? 90 : 30) + (AnsiColour(nibble) & 7); }
int BgCode(int nibble) { return (nibble & 8 ? 100 : 40) + (AnsiColour(nibble) & 7); }

void AppendInt(int v, std::string& out) {
  char digits[12];
  int n = 0;
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) out += '-';
  while (n > 0) out += digits[--n];
}

int Digits(int v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; }

// A cell that no screen cell equals: marks a terminal cell as unknown.
constexpr Cell kUnknown{0, 0, false, false};

// A cell as one word: compares in one instruction (Cell has no padding).
uint64_t Bits(const Cell& c) { return std::bit_cast<uint64_t>(c); }

bool Blank(const Cell& c) { return c.ch == U' ' && !c.wide && !c.cont; }

// Cells that look the same on the terminal: a blank shows only its background.
bool LooksSame(const Cell& a, const Cell& b) {
  if (Blank(a) && Blank(b)) return (a.attr >> 4) == (b.attr >> 4);
  return a == b;
}

}  // namespace

Renderer::Renderer() {
  for (auto& row : shown_) row.fill(kUnknown);
}

void Renderer::SetWideAmbiguous(bool wide) {
  wide_ = wide;
  valid_ = false;
}

void Renderer::SetOrigin(int top, int left) {
  top_ = top;
  left_ = left;
  valid_ = false;
}

void Renderer::AppendSgr(uint8_t attr, std::string& out) {
  out += "\x1b[";
  AppendInt(FgCode(attr & 15), out);
  out += ';';
  AppendInt(BgCode(attr >> 4), out);
  out += 'm';
}

void Renderer::AppendGlyph(const Cell& cell, std::string& out) const {
  if (cell.cont) {
    out += ' ';  // a right half without its glyph: only its blank is left
    return;
  }
  AppendUtf8(out, cell.ch);
  if (cell.wide && TerminalColumns(cell.ch, wide_) == 1) AppendUtf8(out, NarrowPartner(cell.ch));
}

void Renderer::SetColour(const Cell& cell, std::string& out) {
  int fg = cell.attr & 15, bg = cell.attr >> 4;
  if (Blank(cell) && fg_ >= 0) fg = fg_;  // a blank's foreground is never seen
  if (fg == fg_ && bg == bg_) return;
  out += "\x1b[";
  if (fg != fg_) AppendInt(FgCode(fg), out);
  if (fg != fg_ && bg != bg_) out += ';';
  if (bg != bg_) AppendInt(BgCode(bg), out);
  out += 'm';
  fg_ = fg;
  bg_ = bg;
}

namespace {

// "CSI n X", with n left out when it is 1.
void AppendRelative(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n > 1) AppendInt(n, out);
  out += final;
}

// Bytes of "CSI n X" (n left out when it is 1).
int RelativeCost(int n) { return n > 1 ? 3 + Digits(n) : 3; }

}  // namespace

void Renderer::MoveTo(const Screen& screen, int line, int col, std::string& out) {
  if (cur_line_ == line && cur_col_ == col) return;
  // The cheapest of: an absolute move; a vertical move (IND for one line
  // down, which cannot scroll since the target row exists) followed by a
  // horizontal one (backspaces, a carriage return and a move right, CSI C or
  // D, or one or two unchanged ASCII cells sent again on the same line).
  const int abs_cost = 4 + Digits(top_ + line + 1) + Digits(left_ + col + 1);
  enum class V { None, Ind, Csi } v = V::None;
  enum class H { None, Backspace, Resend, Right, Left, Return } h = H::None;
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
      // One or two unchanged ASCII cells that look right in the current
      // colours cost fewer bytes to send again than a move over them.
      bool resend = line == cur_line_ && gap <= 2;
      for (int c = cur_col_; resend && c < col; ++c) {
        const Cell& s = screen.At(line, c);
        resend = !s.wide && !s.cont && s.ch < 0x80 && (s.attr >> 4) == bg_ &&
                 (Blank(s) || (s.attr & 15) == fg_);
      }
      if (resend) {
        h = H::Resend;
        h_cost = gap;
      }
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
    out += "\x1b[";
    AppendInt(top_ + line + 1, out);
    out += ';';
    AppendInt(left_ + col + 1, out);
    out += 'H';
  } else {
    if (v == V::Ind) out += "\x1b" "D";
    if (v == V::Csi) AppendRelative(std::abs(line - cur_line_), line > cur_line_ ? 'B' : 'A', out);
    switch (h) {
      case H::None:
        break;
      case H::Backspace:
        out.append(static_cast<size_t>(cur_col_ - col), '\b');
        break;
      case H::Resend:
        for (int c = cur_col_; c < col; ++c) out += static_cast<char>(screen.At(line, c).ch);
        break;
      case H::Right:
        AppendRelative(col - cur_col_, 'C', out);
        break;
      case H::Left:
        AppendRelative(cur_col_ - col, 'D', out);
        break;
      case H::Return:
        out += '\r';
        if (left_ + col > 0) AppendRelative(left_ + col, 'C', out);
        break;
    }
  }
  cur_line_ = line;
  cur_col_ = col;
}

void Renderer::EraseLineIfCheaper(const Screen& screen, int line, std::string& out) {
  auto& shown = shown_[line];
  // Blanks that must change, by background, and the other cells that are
  // right already and would have to be sent again after an erase.
  int changed_blanks[16] = {}, same_blanks[16] = {};
  int kept = 0, all_same_blanks = 0;
  for (int col = 0; col < kCols;) {
    const Cell& cell = screen.At(line, col);
    const int width = cell.wide && col + 1 < kCols ? 2 : 1;
    const bool same = LooksSame(cell, shown[col]) &&
                      (width == 1 || screen.At(line, col + 1) == shown[col + 1]);
    if (Blank(cell)) {
      ++(same ? same_blanks : changed_blanks)[cell.attr >> 4];
      all_same_blanks += same ? 1 : 0;
    } else if (same) {
      kept += width == 2 ? 3 : 1;
    }
    col += width;
  }
  int bg = 0;
  for (int b = 1; b < 16; ++b)
    if (changed_blanks[b] > changed_blanks[bg]) bg = b;
  kept += all_same_blanks - same_blanks[bg];
  // A move, a colour and the erase cost about a dozen bytes; each blank they
  // cover saves one, each cell that was right already costs its glyph again.
  if (changed_blanks[bg] <= 12 + kept) return;
  MoveTo(screen, line, 0, out);
  const Cell blank{U' ', static_cast<uint8_t>(bg << 4 | (fg_ >= 0 ? fg_ : 7)), false, false};
  SetColour(blank, out);
  // ECH fills with the current background and leaves the cursor in place.
  out += "\x1b[";
  AppendInt(kCols, out);
  out += 'X';
  const Cell erased{U' ', static_cast<uint8_t>(bg << 4 | fg_), false, false};
  shown.fill(erased);
}

void Renderer::Clear(const Screen& screen, std::string& out) {
  // Most blanks share one background (black, or the grey of a banner
  // screen): clearing in it leaves only the other cells to send. The
  // terminal fills cleared cells with the current background.
  std::array<int, 16> blanks{};
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kCols; ++col)
      if (Blank(screen.At(line, col))) ++blanks[screen.At(line, col).attr >> 4];
  const int bg = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  out += "\x1b[0;";
  AppendInt(BgCode(bg), out);
  out += "m\x1b[2J";
  const Cell blank{U' ', static_cast<uint8_t>(bg << 4 | 7), false, false};
  for (auto& row : shown_) row.fill(blank);
  fg_ = -1;  // the terminal's default, which no cell asks for
  bg_ = bg;
  cur_line_ = cur_col_ = -1;
}

void Renderer::PlaceCursor(const Screen& screen, std::string& out) {
  if (cursor_visible_) {
    // Past the last cell the console keeps the cursor on the last line.
    MoveTo(screen, std::min(screen.CursorLine(), kLines - 1), screen.CursorCol(), out);
    if (cursor_shown_ != 1) out += "\x1b[?25h";
    cursor_shown_ = 1;
  } else if (cursor_shown_ != 0) {
    out += "\x1b[?25l";
    cursor_shown_ = 0;
  }
}

void Renderer::Frame(const Screen& screen, std::string& out) {
  const size_t start = out.size();
  out += "\x1b[?2026h";
  const size_t body = out.size();
  const bool wiped = !valid_ || screen.Wipes() != wipes_seen_;
  wipes_seen_ = screen.Wipes();
  // Rows the screen has not changed since the frame last shown need no look,
  // as long as it is the same screen and its history went forward.
  const bool every_row = !valid_ || screen.Id() != seen_id_ || screen.Version() < seen_version_;
  if (!valid_) {
    Clear(screen, out);
    valid_ = true;
  }
  for (int line = 0; line < kLines; ++line) {
    if (!every_row && screen.RowVersion(line) <= seen_version_) continue;
    auto& shown = shown_[line];
    if (wiped) EraseLineIfCheaper(screen, line, out);
    const Cell* row = &screen.At(line, 0);
    // Rewritten with the same cells (the status lines, every frame).
    if (std::memcmp(row, shown.data(), sizeof shown) == 0) continue;
    for (int col = 0; col < kCols;) {
      const Cell& cell = row[col];
      int width = cell.wide && col + 1 < kCols ? 2 : 1;
      if (Bits(cell) == Bits(shown[col]) && (width == 1 || Bits(row[col + 1]) == Bits(shown[col + 1]))) {
        col += width;
        continue;
      }
      const bool changed = !LooksSame(cell, shown[col]) ||
                           (width == 2 && row[col + 1] != shown[col + 1]);
      if (!changed) {
        // A blank that only looks the same is taken as it is, so that the
        // row compares as bytes next time.
        shown[col] = cell;
      } else {
        MoveTo(screen, line, col, out);
        SetColour(cell, out);
        AppendGlyph(cell, out);
        shown[col] = cell;
        if (width == 2) shown[col + 1] = screen.At(line, col + 1);
        cur_col_ = col + width;
        // After the grid's last column the terminal may hold the cursor in a
        // pending wrap; the next row starts with an absolute move anyway.
        if (cur_col_ >= kCols) cur_line_ = cur_col_ = -1;
      }
      col += width;
    }
  }
  seen_id_ = screen.Id();
  seen_version_ = screen.Version();
  PlaceCursor(screen, out);
  if (out.size() == body) {
    out.resize(start);
    return;
  }
  out += "\x1b[?2026l";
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

#include "console/renderer.h"

#include <cstdlib>

#include "console/term_width.h"

namespace con {

namespace {

// Console colour numbers have blue in bit 0 and red in bit 2; ANSI the reverse.
int AnsiColour(int nibble) { return (nibble & 0b1010) | (nibble & 1) << 2 | (nibble & 4) >> 2; }

int FgCode(int nibble) { return (nibble & 8 ? 90 : 30) + (AnsiColour(nibble) & 7); }
int BgCode(int nibble) { return (nibble & 8 ? 100 : 40) + (AnsiColour(nibble) & 7); }

void AppendInt(int v, std::string& out) { out += std::to_string(v); }

// A cell that no screen cell equals: marks a terminal cell as unknown.
constexpr Cell kUnknown{0, 0, false, false};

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

}  // namespace

void Renderer::MoveTo(const Screen& screen, int line, int col, std::string& out) {
  if (cur_line_ == line && cur_col_ == col) return;
  std::string best = "\x1b[";
  AppendInt(top_ + line + 1, best);
  best += ';';
  AppendInt(left_ + col + 1, best);
  best += 'H';
  if (cur_line_ >= 0 && cur_col_ >= 0) {
    // From a known place a relative move is often shorter.
    std::string rel;
    if (line != cur_line_)
      AppendRelative(std::abs(line - cur_line_), line > cur_line_ ? 'B' : 'A', rel);
    if (col < cur_col_) {
      AppendRelative(cur_col_ - col, 'D', rel);
    } else if (col > cur_col_) {
      int gap = col - cur_col_;
      // One or two unchanged ASCII cells that look right in the current
      // colours cost fewer bytes to send again than a move over them.
      bool resend = line == cur_line_ && gap <= 2;
      for (int c = cur_col_; resend && c < col; ++c) {
        const Cell& s = screen.At(line, c);
        resend = !s.wide && !s.cont && s.ch < 0x80 && (s.attr >> 4) == bg_ &&
                 (Blank(s) || (s.attr & 15) == fg_);
      }
      if (resend) {
        for (int c = cur_col_; c < col; ++c) rel += static_cast<char>(screen.At(line, c).ch);
      } else {
        AppendRelative(gap, 'C', rel);
      }
    }
    if (rel.size() < best.size()) best = rel;
  }
  out += best;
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

void Renderer::Frame(const Screen& screen, std::string& out) {
  const size_t start = out.size();
  out += "\x1b[?2026h";
  const size_t body = out.size();
  const bool wiped = !valid_ || screen.Wipes() != wipes_seen_;
  wipes_seen_ = screen.Wipes();
  if (!valid_) {
    // Clear with the default colours, so the border around the grid is plain.
    out += "\x1b[0m\x1b[2J";
    for (auto& row : shown_) row.fill(kUnknown);
    fg_ = bg_ = -1;
    cur_line_ = cur_col_ = -1;
    valid_ = true;
  }
  for (int line = 0; line < kLines; ++line) {
    auto& shown = shown_[line];
    if (wiped) EraseLineIfCheaper(screen, line, out);
    for (int col = 0; col < kCols;) {
      const Cell& cell = screen.At(line, col);
      int width = cell.wide && col + 1 < kCols ? 2 : 1;
      bool changed = !LooksSame(cell, shown[col]) ||
                     (width == 2 && screen.At(line, col + 1) != shown[col + 1]);
      if (changed) {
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

// The renderer against ncurses on the same screens: one seeded ordinary wave
// per monster pattern, each frame's screen replayed through the renderer and
// through ncursesw writing to a pseudo-terminal, with the bytes of each
// counted and set against a changed-cell lower bound. Also a full redraw of a
// screen of the middle of the wave, and the CPU time of rules and present per
// frame for each pattern.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/term/renderer.h"
#include "console/term_width.h"
#include "game/game.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace {

using con::Cell;
using con::kCols;
using con::kLines;
using con::Screen;

constexpr uint32_t kSeed = 12345;
constexpr int kWaveFrames = 1400;
constexpr int kFullRedrawFrame = 700;

// Keeps the screen of every frame (taken at the frame's sleep), or presents
// it into a renderer for timing.
class WaveBackend : public con::Backend {
 public:
  std::vector<Screen>* frames = nullptr;
  con::Renderer* renderer = nullptr;
  std::string out;

  void Present(const Screen& s) override {
    last_ = &s;
    if (renderer) {
      out.clear();
      renderer->Frame(s, out);
    }
  }
  void Sleep(int) override {
    if (frames && last_) frames->push_back(*last_);
  }
  bool KeyHeld(con::Key) override { return false; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }

 private:
  const Screen* last_ = nullptr;
};

// Wave 0 with the given monster pattern, in the mode no monster can end.
struct Wave {
  WaveBackend backend;
  con::Console console{backend};
  std::unique_ptr<game::Game> g = std::make_unique<game::Game>(console);
  int pattern;

  explicit Wave(int p) : pattern(p) { Start(); }
  void Start() {
    console.Seed(kSeed);
    g->code = "hold on 1";
    g->StartValues();
    g->Restart();
    g->WaveStart();
    g->L = g->Ll[0] = pattern;
  }
  void Frame() {
    g->Frame();
    if (!g->WaveGoesOn()) {
      g->Restart();
      g->WaveStart();
      g->L = g->Ll[0] = pattern;
    }
  }
};

std::vector<Screen> WaveScreens(int pattern) {
  std::vector<Screen> frames;
  Wave w(pattern);
  w.backend.frames = &frames;
  for (int i = 0; i < kWaveFrames; ++i) w.Frame();
  return frames;
}

// ---------------------------------------------------------------------------
// The lower bound: what any writer must send to turn `before` into `after`
// on a terminal that draws ambiguous glyphs one column wide. Each changed
// cell costs its glyph bytes; reaching a run of changed cells costs a
// shortest cursor move (3 bytes, "CSI C") or the unchanged ASCII cells
// between (1 or 2); each colour change costs a shortest SGR (5 bytes, 8 for
// foreground and background at once). A blank's foreground never counts.
// Without `before` the terminal is cleared first ("CSI 2J" with the
// background most blanks have).

bool Blank(const Cell& c) { return c.ch == U' ' && !c.wide && !c.cont; }

size_t GlyphBytes(const Cell& c) {
  std::string s;
  con::Renderer narrow;
  narrow.AppendGlyph(c, s);
  return s.size();
}

size_t LowerBound(const Screen* before, const Screen& after) {
  size_t bytes = 0;
  int fg = -1, bg = -1;
  Cell clear{U' ', 0x07, false, false};
  if (!before) {
    int count[16] = {};
    for (int l = 0; l < kLines; ++l)
      for (int c = 0; c < kCols; ++c)
        if (Blank(after.At(l, c))) ++count[after.At(l, c).attr >> 4];
    int most = 0;
    for (int b = 1; b < 16; ++b)
      if (count[b] > count[most]) most = b;
    clear.attr = static_cast<uint8_t>(most << 4 | 7);
    bg = most;
    bytes += 4 + 5;
  }
  auto old = [&](int l, int c) -> const Cell& { return before ? before->At(l, c) : clear; };
  int cur_line = -1, cur_col = -1;
  for (int line = 0; line < kLines; ++line) {
    for (int col = 0; col < kCols;) {
      const Cell& cell = after.At(line, col);
      const int width = cell.wide && col + 1 < kCols ? 2 : 1;
      const Cell& was = old(line, col);
      bool changed = Blank(cell) && Blank(was) ? (cell.attr >> 4) != (was.attr >> 4) : cell != was;
      if (width == 2 && after.At(line, col + 1) != old(line, col + 1)) changed = true;
      if (changed) {
        if (line != cur_line || col != cur_col) {
          const int gap = col - cur_col;
          bytes += line == cur_line && gap > 0 && gap <= 2 ? gap : 3;
        }
        const int want_fg = Blank(cell) ? fg : cell.attr & 15, want_bg = cell.attr >> 4;
        if (want_fg != fg && want_bg != bg)
          bytes += 8;
        else if (want_fg != fg || want_bg != bg)
          bytes += 5;
        fg = want_fg;
        bg = want_bg;
        bytes += GlyphBytes(cell);
        cur_line = line;
        cur_col = col + width;
      }
      col += width;
    }
  }
  return bytes;
}

// ---------------------------------------------------------------------------
// ncursesw on a pseudo-terminal of 60x37 that reads as xterm-256color.

int AnsiIndex(int nibble) {
  return ((nibble & 0b1010) | (nibble & 1) << 2 | (nibble & 4) >> 2);  // bright bit stays bit 3
}

class Curses {
 public:
  Curses() {
    struct winsize ws {};
    ws.ws_row = kLines;
    ws.ws_col = kCols;
    openpty(&master_, &slave_, nullptr, nullptr, &ws);
    struct termios t {};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);  // count what ncurses writes, not the line discipline's additions
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    set_term(screen_);
    start_color();
    for (int attr = 0; attr < 256; ++attr)
      init_pair(static_cast<short>(attr + 1), static_cast<short>(AnsiIndex(attr & 15)),
                static_cast<short>(AnsiIndex(attr >> 4)));
    curs_set(0);
    Drain();
  }
  ~Curses() {
    endwin();
    delscreen(screen_);
    fclose(out_);
    fclose(in_);
    close(master_);
    close(slave_);
  }
  Curses(const Curses&) = delete;
  Curses& operator=(const Curses&) = delete;

  // Bytes ncurses sends to show `s` (with `full`, after forgetting what the
  // terminal shows, as after a resume).
  size_t Show(const Screen& s, bool full = false) {
    for (int line = 0; line < kLines; ++line) {
      for (int col = 0; col < kCols;) {
        const Cell& c = s.At(line, col);
        // A blank's foreground is never seen: all blanks get light grey.
        const int attr = Blank(c) || c.cont ? (c.attr & 0xF0) | 7 : c.attr;
        if (c.wide && col + 1 < kCols && con::TerminalColumns(c.ch, false) == 2) {
          Put(line, col, c.ch, attr);
          col += 2;
        } else if (c.wide && col + 1 < kCols) {
          Put(line, col, c.ch, attr);
          Put(line, col + 1, con::NarrowPartner(c.ch), attr);
          col += 2;
        } else {
          Put(line, col, c.cont || c.wide ? U' ' : c.ch, attr);
          col += 1;
        }
      }
    }
    if (full) clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    fflush(out_);
    return Drain();
  }

 private:
  void Put(int line, int col, char32_t ch, int attr) {
    wchar_t w[2] = {static_cast<wchar_t>(ch), 0};
    cchar_t cc;
    setcchar(&cc, w, A_NORMAL, static_cast<short>(attr + 1), nullptr);
    mvwadd_wch(stdscr, line, col, &cc);
  }
  size_t Drain() {
    size_t n = 0;
    char buf[65536];
    for (;;) {
      ssize_t r = read(master_, buf, sizeof buf);
      if (r <= 0) break;
      n += static_cast<size_t>(r);
    }
    return n;
  }

  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

// Bytes per frame over one wave (the first frame, a full draw, left out),
// and a full redraw of the screen of the middle of the wave.
void BM_BytesAgainstNcurses(benchmark::State& state) {
  std::setlocale(LC_ALL, "C.UTF-8");
  const int pattern = static_cast<int>(state.range(0));
  const std::vector<Screen> frames = WaveScreens(pattern);
  double present = 0, curses = 0, lower = 0, markers = 0;
  double full_present = 0, full_curses = 0, full_lower = 0;
  for (auto _ : state) {
    con::Renderer renderer;
    Curses nc;
    std::string out;
    present = curses = lower = markers = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      out.clear();
      renderer.Frame(frames[k], out);
      const size_t nc_bytes = nc.Show(frames[k]);
      if (k == 0) continue;
      present += static_cast<double>(out.size());
      if (!out.empty()) markers += 16;
      curses += static_cast<double>(nc_bytes);
      lower += static_cast<double>(LowerBound(&frames[k - 1], frames[k]));
    }
    const Screen& mid = frames[kFullRedrawFrame];
    renderer.Invalidate();
    out.clear();
    renderer.Frame(mid, out);
    full_present = static_cast<double>(out.size());
    nc.Show(mid);
    full_curses = static_cast<double>(nc.Show(mid, true));
    full_lower = static_cast<double>(LowerBound(nullptr, mid));
  }
  const double n = static_cast<double>(frames.size() - 1);
  state.counters["present_B"] = present / n;
  state.counters["ncurses_B"] = curses / n;
  state.counters["lower_B"] = lower / n;
  state.counters["present/ncurses"] = present / curses;
  state.counters["(present-markers)/lower"] = (present - markers) / lower;
  state.counters["full_present_B"] = full_present;
  state.counters["full_ncurses_B"] = full_curses;
  state.counters["full_lower_B"] = full_lower;
  // The 16 bytes of synchronized-update markers come on top of any writer's
  // bytes; the bound is for what is inside them.
  state.counters["full_present/(lower+markers)"] = full_present / (full_lower + 16);
}
BENCHMARK(BM_BytesAgainstNcurses)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame of the game's rules with its present, per pattern.
void BM_RulesAndPresent(benchmark::State& state) {
  Wave w(static_cast<int>(state.range(0)));
  con::Renderer renderer;
  w.backend.renderer = &renderer;
  w.backend.out.reserve(1 << 16);
  for (auto _ : state) w.Frame();
  state.counters["frame_cpu"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RulesAndPresent)->DenseRange(1, 4);

}  // namespace

// Checks what a real asciicast player made of a cast: the bytes it wrote
// (`asciinema cat` of the cast, on standard input) go into a terminal
// emulator of the grid's size, which must show, cell for cell, the screen
// that the headless replay of the run presented at that moment.
//
//   cast_check [--wide] RUN [MS]  the screen at MS ms of the run's time (default:
//                                 its last), drawn with the run's glyph width or two columns
//   cast_check --flashes RUN the times (ms) at which a screen flash is shown
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "console/os/platform.h"
#include "console/runs/recording.h"
#include "game/runs.h"
#include "support/vterm_emulator.h"

namespace {

// The run's clock, as the cast has it: every sleep of the rules, at once.
struct Clock : con::ReplayPacer {
  void Wait(int ms) override { now += ms; }
  int64_t now = 0;
};

// Sees every screen the replay presents, with its time.
struct Watcher : con::Backend {
  explicit Watcher(const Clock& c) : clock(c) {}
  void Present(const con::Screen& s) override {
    if (at_end) at_end(s, clock.now);
  }
  void Sleep(int) override {}
  bool KeyHeld(con::Key) override { return false; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }
  const Clock& clock;
  std::function<void(const con::Screen&, int64_t)> at_end;
};

con::RunFile Load(const char* path) {
  con::RunFile run = con::ReadRun(con::ReadSmallFile(path, con::kMaxRunFileBytes).text);
  if (!run.readable) {
    std::fprintf(stderr, "cast_check: %s: %s\n", path, run.problem.c_str());
    std::exit(2);
  }
  return run;
}

std::string Text(const con::Screen& s) {
  std::string out;
  for (int l = 0; l < con::kLines; ++l) out += s.LineText(l) + "\n";
  return out;
}

std::string Text(vterm_check::Emulator& em) {
  std::string out;
  for (int r = 0; r < em.rows(); ++r) {
    for (int c = 0; c < em.cols(); ++c) {
      const VTermScreenCell cell = em.At(r, c);
      if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // the right half of a wide glyph
      con::AppendUtf8(out, vterm_check::Glyph(cell));
      if (cell.width == 2) ++c;
    }
    out += "\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--flashes") {
    const con::RunFile run = Load(argv[2]);
    Clock clock;
    Watcher w(clock);
    // A flash recolours the whole field red ("color 4C") for a moment.
    w.at_end = [](const con::Screen& s, int64_t at) {
      if (s.At(0, 0).attr == 0x4C && s.At(con::kLines - 1, con::kCols - 1).attr == 0x4C)
        std::printf("%lld\n", static_cast<long long>(at));
    };
    game::Replay(run, &w, &clock);
    return 0;
  }
  bool force_wide = false;
  if (argc > 1 && std::string(argv[1]) == "--wide") {
    force_wide = true;
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: cast_check [--wide] RUN [MS] < terminal-bytes | cast_check --flashes RUN\n");
    return 2;
  }
  const con::RunFile run = Load(argv[1]);
  const int64_t until = argc == 3 ? std::atoll(argv[2]) : INT64_MAX;
  Clock clock;
  Watcher w(clock);
  std::optional<con::Screen> want;
  int64_t want_at = -1;
  w.at_end = [&](const con::Screen& s, int64_t at) {
    if (at > until) return;
    want = s;
    want_at = at;
  };
  game::Replay(run, &w, &clock);
  if (!want) {
    std::fprintf(stderr, "cast_check: the run shows nothing until %s ms\n", argv[2]);
    return 2;
  }
  const std::string bytes(std::istreambuf_iterator<char>(std::cin), {});
  const bool wide = force_wide || run.header.wide;
  vterm_check::Emulator em(con::kLines, con::kCols, wide);
  em.Write(bytes);
  const std::string d = vterm_check::Compare(em, *want, 0, 0, wide);
  if (d.empty()) {
    std::printf("the same screen as the replay's at %lld ms\n", static_cast<long long>(want_at));
    return 0;
  }
  std::printf("the terminal differs from the replay's screen at %lld ms: %s\n--- the replay:\n%s--- the terminal:\n%s",
              static_cast<long long>(want_at), d.c_str(), Text(*want).c_str(), Text(em).c_str());
  return 1;
}

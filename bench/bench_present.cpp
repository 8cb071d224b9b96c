// Bytes sent to the terminal per frame of wave 0: presenting the changed cells
// at every sleep against an immediate writer that sends every cursor move,
// colour change and text write at once. Also the CPU time per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/term/renderer.h"
#include "console/term_width.h"
#include "game/game.h"

namespace {

constexpr uint32_t kSeed = 12345;
constexpr int kFrames = 1400;  // one ordinary wave

// What an unbuffered writer would send for each drawing call, in a narrow
// terminal (the same glyph encoding the renderer uses there).
class ImmediateWriter : public con::ConsoleObserver {
 public:
  explicit ImmediateWriter(const con::Screen& screen) : screen_(screen) {}
  size_t bytes = 0;

  void OnMove(int line, int col) override {
    Settle();
    // A place outside the grid is refused by the console: nothing is sent.
    if (line < 0 || line >= con::kLines || col < 0 || col >= con::kCols) return;
    bytes += ("\x1b[" + std::to_string(line + 1) + ";" + std::to_string(col + 1) + "H").size();
  }
  void OnAttr(uint8_t attr) override {
    Settle();
    std::string s;
    con::Renderer::AppendSgr(attr, s);
    bytes += s.size();
  }
  void OnText(std::string_view utf8) override {
    Settle();
    for (size_t i = 0; i < utf8.size();) {
      char32_t ch = con::DecodeUtf8(utf8, i);
      glyph_.clear();
      narrow_.AppendGlyph(con::Cell{ch, 0, ch >= 0x80, false}, glyph_);
      bytes += ch == U'\n' ? 2 : glyph_.size();
    }
  }
  void OnCls() override {
    Settle();
    std::string s;
    con::Renderer::AppendSgr(screen_.Attr(), s);
    bytes += s.size() + std::string("\x1b[2J\x1b[H").size();
  }
  // Recolouring keeps the text: an immediate writer must send every cell again.
  void OnRecolor(uint8_t) override { recolor_pending_ = true; }
  // Counts a pending recolour once the screen model has applied it.
  void Settle() {
    if (!recolor_pending_) return;
    recolor_pending_ = false;
    con::Renderer full;
    std::string s;
    full.Frame(screen_, s);
    bytes += s.size();
  }

 private:
  const con::Screen& screen_;
  con::Renderer narrow_;
  std::string glyph_;
  bool recolor_pending_ = false;
};

// Presents at every sleep like the terminal backend, into a byte counter.
class CountingBackend : public con::Backend {
 public:
  con::Renderer renderer;
  std::string out;
  size_t bytes = 0;
  ImmediateWriter* immediate = nullptr;
  std::vector<size_t> present_per_frame, immediate_per_frame;
  std::vector<con::Screen>* snapshots = nullptr;

  bool count = true;

  void Present(const con::Screen& screen) override {
    if (!count) return;
    out.clear();
    renderer.Frame(screen, out);
    bytes += out.size();
    if (snapshots) snapshots->push_back(screen);
  }
  void Sleep(int) override {
    if (!count) return;
    immediate->Settle();
    present_per_frame.push_back(bytes);
    immediate_per_frame.push_back(immediate->bytes);
    bytes = 0;
    immediate->bytes = 0;
  }
  bool KeyHeld(con::Key) override { return false; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }
};

struct Run {
  CountingBackend backend;
  con::Console console{backend};
  ImmediateWriter immediate{console.screen()};
  std::unique_ptr<game::Game> g = std::make_unique<game::Game>(console);

  Run() {
    backend.immediate = &immediate;
    console.SetObserver(&immediate);
    console.Seed(kSeed);
    g->code = "hold on 3";  // the normal mode
    g->StartValues();
    g->Restart();
    g->WaveStart();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      g->Frame();
      if (!g->WaveGoesOn()) {  // a runner without a player falls sooner or later
        g->Restart();
        g->WaveStart();
      }
    }
  }
};

double Median(std::vector<size_t> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? static_cast<double>(v[n / 2])
               : (static_cast<double>(v[n / 2 - 1]) + v[n / 2]) / 2.0;
}

// A whole frame of wave 0 with its present: game rules plus renderer.
void BM_Wave0FrameWithPresent(benchmark::State& state) {
  auto run = std::make_unique<Run>();
  run->backend.present_per_frame.reserve(1 << 20);
  run->backend.immediate_per_frame.reserve(1 << 20);
  for (auto _ : state) run->Frames(1);
  state.counters["frame_cpu"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Wave0FrameWithPresent);

// The same frames without observer and renderer: the game's own share.
void BM_Wave0FrameRulesOnly(benchmark::State& state) {
  auto run = std::make_unique<Run>();
  run->console.SetObserver(nullptr);
  run->backend.count = false;
  for (auto _ : state) run->Frames(1);
  state.counters["frame_cpu"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Wave0FrameRulesOnly);

// Bytes per frame over one ordinary wave, both ways.
void BM_Wave0BytesPerFrame(benchmark::State& state) {
  double present = 0, immediate = 0;
  for (auto _ : state) {
    Run run;
    run.Frames(kFrames);
    // The first frame draws the whole screen both ways; the medians describe
    // the frames of play.
    present = Median(run.backend.present_per_frame);
    immediate = Median(run.backend.immediate_per_frame);
  }
  state.counters["present_B_median"] = present;
  state.counters["immediate_B_median"] = immediate;
  state.counters["ratio"] = immediate > 0 ? present / immediate : 0;
}
BENCHMARK(BM_Wave0BytesPerFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// The renderer alone over the screens of one wave, as presented.
void BM_PresentOnly(benchmark::State& state) {
  std::vector<con::Screen> screens;
  {
    Run run;
    run.backend.snapshots = &screens;
    run.Frames(kFrames);
  }
  size_t i = 0;
  con::Renderer renderer;
  std::string out;
  for (auto _ : state) {
    out.clear();
    renderer.Frame(screens[i], out);
    benchmark::DoNotOptimize(out.data());
    if (++i == screens.size()) i = 0;
  }
  state.counters["present_cpu"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PresentOnly);

// The presents of a blast over a field of that wave: recoloured to one
// flash, to another and back, each shown in full (every line erased, every
// glyph sent again). The time is for all three.
void BM_BlastPresents(benchmark::State& state) {
  std::vector<con::Screen> screens;
  {
    Run run;
    run.backend.snapshots = &screens;
    run.Frames(kFrames);
  }
  con::Screen field = screens[screens.size() / 2];
  con::Renderer renderer;
  std::string out;
  renderer.Frame(field, out);
  for (auto _ : state) {
    for (uint8_t attr : {0x1F, 0x6F, 0x0F}) {
      field.Recolor(attr);
      out.clear();
      renderer.Frame(field, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_BlastPresents);

}  // namespace

// The powers' cost: CPU time per frame while fire darts, water drops and the
// magnet run at once with runs of orbs on screen, and the bytes a wind or
// thunder blast frame sends to the terminal (its flashes and the wipe)
// against a full repaint of the same screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/term/renderer.h"
#include "game/game.h"

namespace {

// Presents at every sleep like the terminal backend, counting the bytes.
class CountingBackend : public con::Backend {
 public:
  con::Renderer renderer;
  std::string out;
  std::vector<size_t> presents;  // bytes of each present since the last reset

  void Present(const con::Screen& screen) override {
    out.clear();
    renderer.Frame(screen, out);
    presents.push_back(out.size());
  }
  void Sleep(int) override {}
  bool KeyHeld(con::Key) override { return false; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }
};

// An immortal ordinary wave of `pattern` on `backend`, from its first frame.
template <class Backend>
struct Wave {
  explicit Wave(int pattern) : console(backend), g(std::make_unique<game::Game>(console)) {
    console.Seed(static_cast<uint32_t>(7000 + pattern));
    g->StartValues();
    g->code = "hold on 1";
    g->Restart();
    g->L = pattern;
    g->Ding = 6.25f;
    g->Blomax = 999999999;
    g->Blo = 1e9f;
  }
  // Fire, water and magnet kept running, and a run of orbs rolled whenever
  // the schedule is free, on the runner's row.
  void PoweredFrame() {
    g->Fire = 300;
    g->Water = 200;
    g->Magne = 300;
    if (g->Gd[2] == 0) {
      g->Gd[1] = 40;
      g->Gd[3] = 18;
    }
    g->Frame();
    if (!g->WaveGoesOn()) g->T = 0;  // the wave starts over
  }
  Backend backend;
  con::Console console;
  std::unique_ptr<game::Game> g;
};

void BM_FrameWithFireWaterMagnetAndOrbs(benchmark::State& state) {
  Wave<con::HeadlessBackend> w(static_cast<int>(state.range(0)));
  for (int f = 0; f < 200; ++f) w.PoweredFrame();  // the wave under way
  int records = 0;
  for (auto _ : state) {
    w.PoweredFrame();
    records = std::max(records, w.g->br - w.g->bl + 1);
  }
  state.counters["records_max"] = records;
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithFireWaterMagnetAndOrbs)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The same frames presented to a terminal at their sleeps.
void BM_FrameWithPowersAndPresent(benchmark::State& state) {
  Wave<CountingBackend> w(static_cast<int>(state.range(0)));
  for (int f = 0; f < 200; ++f) w.PoweredFrame();
  for (auto _ : state) {
    w.backend.presents.clear();
    w.PoweredFrame();
  }
  state.counters["per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithPowersAndPresent)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// A repaint that sends every cell once: one move per line, a colour change
// wherever the attribute changes, and each cell's glyph.
size_t EveryCellBytes(const con::Screen& screen) {
  con::Renderer narrow;
  std::string out;
  for (int line = 0; line < con::kLines; ++line) {
    out += "\x1b[" + std::to_string(line + 1) + ";1H";
    int attr = -1;
    for (int col = 0; col < con::kCols;) {
      const con::Cell& cell = screen.At(line, col);
      if (cell.attr != attr) con::Renderer::AppendSgr(cell.attr, out);
      attr = cell.attr;
      narrow.AppendGlyph(cell, out);
      col += cell.wide ? 2 : 1;
    }
  }
  return out.size();
}

// Bytes of the frame in which the wind (argument 3) or the thunder (4)
// blasts, in the middle of a busy wave, against two repaints of the screen
// the frame ends with: the renderer's own after it forgot the terminal, and
// one that sends every cell.
void BM_BlastFrameBytes(benchmark::State& state) {
  const int power = static_cast<int>(state.range(0));
  size_t blast = 0, flash = 0, full = 0, every_cell = 0, redraw = 0, ordinary = 0;
  for (auto _ : state) {
    Wave<CountingBackend> w(2);
    for (int f = 0; f < 300; ++f) w.PoweredFrame();
    // For comparison: the periodic redraw of frame 301 and an ordinary frame.
    w.backend.presents.clear();
    w.g->Frame();
    redraw = w.backend.presents.back();
    w.backend.presents.clear();
    w.g->Frame();
    ordinary = w.backend.presents.back();
    if (power == 3)
      w.g->Wind = 5;
    else
      w.g->Thun = 1;
    w.backend.presents.clear();
    w.g->Frame();
    blast = 0;
    for (size_t b : w.backend.presents) blast += b;
    flash = w.backend.presents.front();
    con::Renderer fresh;
    std::string out;
    fresh.Frame(w.console.screen(), out);
    full = out.size();
    every_cell = EveryCellBytes(w.console.screen());
  }
  state.counters["blast_frame_B"] = static_cast<double>(blast);
  state.counters["first_flash_B"] = static_cast<double>(flash);
  state.counters["redraw_frame_B"] = static_cast<double>(redraw);
  state.counters["ordinary_frame_B"] = static_cast<double>(ordinary);
  state.counters["full_repaint_B"] = static_cast<double>(full);
  state.counters["every_cell_B"] = static_cast<double>(every_cell);
  state.counters["blast_to_full"] = full > 0 ? static_cast<double>(blast) / static_cast<double>(full) : 0;
  state.counters["blast_to_every_cell"] =
      every_cell > 0 ? static_cast<double>(blast) / static_cast<double>(every_cell) : 0;
}
BENCHMARK(BM_BlastFrameBytes)->Arg(3)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

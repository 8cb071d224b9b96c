// Kept runs: the bytes a recorded run takes, the time --verify needs for a
// whole winning run, what recording adds to a frame (rules + present) and
// the screen check it keeps every 32nd frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/runs/recording.h"
#include "console/term/renderer.h"
#include "game/game.h"
#include "game/runs.h"
#include "support/recorded.h"

namespace {

using testing_support::RecordRun;

// Presents like the terminal backend (into a string) and holds the arrows in
// a fixed rhythm, so the recorder has answers to write down.
class PresentingBackend : public con::Backend {
 public:
  void Present(const con::Screen& screen) override {
    out.clear();
    renderer.Frame(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  void Sleep(int) override { ++frame; }
  bool KeyHeld(con::Key k) override { return (frame / 7 + static_cast<int>(k)) % 5 == 0; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }
  con::Renderer renderer;
  std::string out;
  int frame = 0;
};

// Wave 0 of the normal mode, frame after frame, started again when lost.
struct Play {
  explicit Play(bool record) : rec(screen_side) {
    console = std::make_unique<con::Console>(record ? static_cast<con::Backend&>(rec) : screen_side);
    g = std::make_unique<game::Game>(*console);
    if (record) {
      // As the game keeps its runs: the tally after every sleep, and the
      // closing that would end the run as quit prepared before each.
      rec.after_sleep = [this](int ms) { tally.Observe(*g, ms); };
      rec.progress = [this](int sleep_ms) { return tally.QuitAfter(*g, sleep_ms); };
      rec.Start({.version = "bench", .mode = "normal", .seed = 12345}, &sink);
    }
    console->Seed(12345);
    g->code = "hold on 3";
    g->StartValues();
    g->Restart();
    g->WaveStart();
  }
  void Frame() {
    g->Frame();
    if (!g->WaveGoesOn() || g->T > 1390) {
      g->Restart();
      g->WaveStart();
    }
    if (sink.bytes.size() > (1 << 20)) sink.bytes.clear();
  }
  PresentingBackend screen_side;
  con::RecordingBackend rec;
  testing_support::MemorySink sink;
  game::RunTally tally;
  std::unique_ptr<con::Console> console;
  std::unique_ptr<game::Game> g;
};

void FrameCost(benchmark::State& state, bool record) {
  Play play(record);
  for (auto _ : state) play.Frame();
  state.counters["frame_cpu"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_FrameWithoutRecorder(benchmark::State& state) { FrameCost(state, false); }
void BM_FrameWithRecorder(benchmark::State& state) { FrameCost(state, true); }
BENCHMARK(BM_FrameWithoutRecorder);
BENCHMARK(BM_FrameWithRecorder);

// The check a recorded run keeps every 32nd frame: a hash of the whole
// grid, here of a field as play leaves it.
void BM_ScreenHash(benchmark::State& state) {
  Play play(false);
  for (int i = 0; i < 200; ++i) play.Frame();
  for (auto _ : state) benchmark::DoNotOptimize(con::ScreenHash(play.console->screen()));
}
BENCHMARK(BM_ScreenHash);

// Bytes per run, keys held and released at random as in the tests. The
// normal and fragile runs are quit after about a whole run's frames.
void BM_RunBytes(benchmark::State& state) {
  struct Case {
    const char* name;
    const char* code;
    const char* talents;
    const char* answers;
    int cap;
  };
  static const Case kCases[] = {
      {"normal", "Pelican mist", "n", "\r", 10000},
      {"immortal", "Elk Rope at Sun", "y", "\r", 40000},
      {"practice", "Bluntwater deck", "yn", "\r", 40000},
      {"custom", "Pass us thermodynamic spectacles", "y", "3\r999999999\r", 40000},
  };
  const Case& c = kCases[state.range(0)];
  testing_support::Recorded r;
  for (auto _ : state) r = RecordRun(c.code, 3, c.talents, c.answers, c.cap);
  state.SetLabel(std::string(c.name) + " " + std::string(con::OutcomeName(r.summary.outcome)));
  state.counters["bytes"] = static_cast<double>(r.bytes.size());
  state.counters["frames"] = r.summary.frames;
  state.counters["bytes_per_1000_frames"] = 1000.0 * static_cast<double>(r.bytes.size()) / r.summary.frames;
}
BENCHMARK(BM_RunBytes)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// What --verify does with a whole winning run: read it and play it headless.
void BM_VerifyWholeWinningRun(benchmark::State& state) {
  const testing_support::Recorded r = RecordRun("Elk Rope at Sun", 3, "y", "\r", 40000);
  bool ok = false;
  for (auto _ : state) {
    const con::RunFile run = con::ReadRun(r.bytes);
    ok = game::Replay(run).ok;
  }
  state.counters["ok"] = ok;
  state.counters["frames"] = r.summary.frames;
}
BENCHMARK(BM_VerifyWholeWinningRun)->Unit(benchmark::kMillisecond);

}  // namespace

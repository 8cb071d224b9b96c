// The bosses' cost: CPU time and bytes sent per frame in the busiest boss
// frames (a cross strike's crosses, a line strike's line, the taunt, wave 7
// with all three bosses), and frames per second of a whole headless run won
// in the immortal mode by a runner that stays home.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/term/renderer.h"
#include "game/game.h"

namespace {

// Presents at every sleep into a byte counter, like the terminal backend.
class CountingBackend : public con::Backend {
 public:
  con::Renderer renderer;
  std::string out;
  size_t bytes = 0;
  void Present(const con::Screen& screen) override {
    out.clear();
    renderer.Frame(screen, out);
    bytes += out.size();
  }
  void Sleep(int) override {}
  bool KeyHeld(con::Key) override { return false; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }
};

enum Scene { kCross, kLine, kTaunt, kLastWave };
constexpr const char* kSceneName[] = {"cross strike, frame 21", "line strike, frame 25",
                                      "taunt, frames 8 to 20", "wave 7, 450 frames"};

// A boss wave in the immortal mode on `Backend`, some frames in, with the attack forced so
// that the measured window is the busy part.
template <class Backend>
struct Fight {
  Backend backend;
  con::Console console{backend};
  std::unique_ptr<game::Game> g = std::make_unique<game::Game>(console);
  int window = 1;  // frames measured

  explicit Fight(Scene scene) {
    game::Game& s = *g;
    console.Seed(99);
    s.StartValues();
    s.code = "Elk Rope at Sun";
    s.Restart();
    s.Win = scene == kLastWave ? 6 : 3;
    s.D = 0;
    s.T = 1400;
    if (scene == kLastWave) {
      s.Outcome();  // wave 6 won: on to wave 7
    } else {
      s.Win = 3;
    }
    s.Bl[0] = scene == kTaunt ? 1 : 3;
    s.Bl[1] = scene == kTaunt ? 2 : 1;
    s.WaveStart();
    if (scene == kLastWave) {
      window = 450;
      return;
    }
    for (int f = 0; f < 30; ++f) s.Frame();  // objects and trails about
    if (scene == kCross) {
      s.AttackReset(2);
      s.Bwhat2 = 2;
      s.Bgo2[1] = 20;
      const int points[6] = {9, 4, 14, 25, 26, 12};
      std::copy(points, points + 6, s.Bgo2 + 2);
    } else if (scene == kLine) {
      s.AttackReset(2);
      s.Bwhat2 = 3;
      s.Bgo2[1] = 24;
      s.Bgo2[2] = 1;
      s.Bgo2[3] = 1;
      s.Bgo2[4] = 18;
      s.Bgo2[5] = 6;
    } else {
      s.AttackReset(3);
      s.Bx3 = 12;
      s.Bwhat3 = 11;
      s.Bgo3[2] = 2;
      for (int f = 0; f < 7; ++f) {
        s.Frame();
        s.Bvx3 = 0;
      }
      window = 13;
    }
  }
};

// Bytes the terminal receives per frame in the window, as the terminal
// backend would present them (counted once, outside the timing).
double BytesPerFrame(Scene scene) {
  Fight<CountingBackend> f(scene);
  f.backend.bytes = 0;
  for (int k = 0; k < f.window; ++k) f.g->Frame();
  return static_cast<double>(f.backend.bytes) / f.window;
}

void BM_BossFrames(benchmark::State& state) {
  const Scene scene = static_cast<Scene>(state.range(0));
  int window = 1;
  for (auto _ : state) {
    state.PauseTiming();
    Fight<con::HeadlessBackend> f(scene);
    window = f.window;
    state.ResumeTiming();
    for (int k = 0; k < window; ++k) f.g->Frame();
  }
  state.SetLabel(kSceneName[scene]);
  state.counters["bytes_per_frame"] = BytesPerFrame(scene);
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * window,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BossFrames)->DenseRange(kCross, kLastWave)->Iterations(100)->Unit(benchmark::kMicrosecond);

// A whole run from the access code to the win: eight waves, the talent offers
// declined, nobody pressing a key.
void BM_WholeRun(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    con::HeadlessBackend backend;
    con::Console console(backend);
    auto g = std::make_unique<game::Game>(console);
    g->StartValues();
    backend.TypeLine("Elk Rope at Sun");
    backend.EndInputWhenExhausted(true);
    std::map<int, int> last_t;
    backend.on_sleep = [&](int) { last_t[g->Win] = g->T; };
    state.ResumeTiming();
    g->Main([] { return 7u; });
    state.PauseTiming();
    frames = 0;
    for (const auto& [win, t] : last_t) frames += (win % 2 != 0 && win != 7) ? t - 1400 : t;
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond);

}  // namespace

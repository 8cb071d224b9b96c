// The track's cost: CPU time per frame in the busiest frames of each monster
// pattern, frames per second of a whole headless wave, and the object pass as
// the range bl..br of the store grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "console/console.h"
#include "console/headless.h"
#include "game/game.h"

namespace {

constexpr int kWaveFrames = 1400;
constexpr int kWindow = 50;  // frames measured around the busiest moment

// An ordinary wave of one pattern on the headless console, set up the way the
// restart and the immortal play mode leave it, so that no loss cuts it short.
struct Wave {
  explicit Wave(int pattern) : console(backend), g(std::make_unique<game::Game>(console)) {
    console.Seed(static_cast<uint32_t>(4000 + pattern));
    g->StartValues();
    g->code = "hold on 1";
    g->Restart();
    g->Win = 0;
    g->Boss = 0;
    g->L = pattern;
    g->Ding = 6.25f;
    g->Blomax = 999999999;
    g->Blo = 1e9f;
  }
  con::HeadlessBackend backend;
  con::Console console;
  std::unique_ptr<game::Game> g;
};

// First frame of the window of kWindow frames with the most records in bl..br.
int BusiestWindow(int pattern) {
  static int found[5] = {};
  if (found[pattern] != 0) return found[pattern];
  Wave w(pattern);
  int load[kWaveFrames + 1] = {};
  for (int f = 1; f <= kWaveFrames; ++f) {
    w.g->Frame();
    load[f] = w.g->br - w.g->bl + 1;
  }
  int best = 1, best_sum = -1;
  for (int start = 1; start + kWindow - 1 <= kWaveFrames; ++start) {
    int sum = 0;
    for (int f = start; f < start + kWindow; ++f) sum += load[f];
    if (sum > best_sum) {
      best_sum = sum;
      best = start;
    }
  }
  return found[pattern] = best;
}

void BM_BusiestFrames(benchmark::State& state) {
  const int pattern = static_cast<int>(state.range(0));
  const int start = BusiestWindow(pattern);
  int records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Wave w(pattern);
    for (int f = 1; f < start; ++f) w.g->Frame();
    state.ResumeTiming();
    for (int f = 0; f < kWindow; ++f) w.g->Frame();
    state.PauseTiming();
    records = std::max(records, w.g->br - w.g->bl + 1);
    state.ResumeTiming();
  }
  state.counters["first_frame"] = start;
  state.counters["records_at_end"] = records;
  // Seconds per frame, printed with an SI prefix (u = microseconds).
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWindow,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BusiestFrames)->DenseRange(1, 4)->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_WholeWave(benchmark::State& state) {
  const int pattern = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Wave w(pattern);
    state.ResumeTiming();
    for (int f = 0; f < kWaveFrames; ++f) w.g->Frame();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWaveFrames,
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeWave)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// One object pass over n records. Live: n chargers waiting at column-cell 25
// on rows 6 to 29. Dead: one waiting charger at the front holds n - 1 dead
// ones behind it, each blanking its last place every frame.
void StorePass(benchmark::State& state, bool live) {
  const int n = static_cast<int>(state.range(0));
  Wave w(0);
  game::Game& g = *w.g;
  for (int k = 0; k < n; ++k)
    g.Add(game::Obj{.x = static_cast<float>(6 + k % 24), .y = 25, .kind = 1, .mode = 1, .live = 1});
  if (!live)
    for (int k = 1; k < n; ++k) g.B[k].live = 0;
  for (auto _ : state) {
    // Keep the chargers waiting: they step back at age 30.
    for (int k = 0; k < n; ++k) g.B[k].age = 1;
    g.ObjectPass();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_StorePassLive(benchmark::State& state) { StorePass(state, true); }
void BM_StorePassDead(benchmark::State& state) { StorePass(state, false); }
BENCHMARK(BM_StorePassLive)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StorePassDead)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Every frame of whole headless runs (immortal mode, the runner at home,
// seeds 1, 6, 7 and 42), rules and present together, grouped by kind: the
// ordinary frames of each wave kind, and the rare heavy ones (a wave's first
// frame, the clear-screen frames, the blast frames with their flashes).
//
// Prints, per kind, the mean and the worst frame time, each frame's time
// being its least over several repeats of the same runs (the runs are
// seeded, so frame i is the same work every time), and per seed a hash of
// every byte the presents sent: a change to drawing or rendering that keeps
// the hashes sends exactly what it sent before.
//
// With --callgrind it plays the runs once, each frame through a function
// named after its kind (FrameOf_blast, …): run it under
// `valgrind --tool=callgrind` and read each function's inclusive
// instruction count, a figure the machine's load does not change.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/term/renderer.h"
#include "game/game.h"

namespace {

constexpr uint32_t kSeeds[] = {1, 6, 7, 42};
constexpr int kRepeats = 15;
constexpr int kFrameCap = 60000;

// Presents like the terminal backend (at every sleep and every wait for a
// key), keeping what it sends.
class KeepingBackend : public con::HeadlessBackend {
 public:
  con::Renderer renderer;
  // The bytes of the frame being played, taken into the run's hash once it
  // is over: like the terminal's own buffer, reused frame after frame and
  // so in the caches, where bytes kept for the whole run would be written
  // to memory not touched for a long time.
  std::string out;
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a (64 bits) of every byte sent
  uint64_t bytes = 0;
  void TakeFrame() {
    for (unsigned char b : out) hash = (hash ^ b) * 0x100000001b3u;
    bytes += out.size();
    out.clear();
  }

  void Present(const con::Screen& screen) override { renderer.Frame(screen, out); }
  void SetCursorVisible(bool on) override { renderer.SetCursorVisible(on); }
};

enum Kind { kOrdinary1, kOrdinary4 = kOrdinary1 + 3, kBoss1, kBoss3 = kBoss1 + 2, kAllBosses,
            kFirst, kCls, kBlast, kKinds };

std::string KindName(int k) {
  if (k <= kOrdinary4) return "pattern " + std::to_string(k - kOrdinary1 + 1);
  if (k <= kBoss3) return "boss " + std::to_string(k - kBoss1 + 1);
  static const char* kNames[] = {"all bosses", "first frame", "clear screen", "blast"};
  return kNames[k - kAllBosses];
}

// Each kind's frame through its own function, so that a profiler shows the
// instructions of each kind apart (noipa: the compiler must not fold these
// look-alikes into one).
#define FRAME_OF(name) \
  __attribute__((noipa)) void FrameOf_##name(game::Game& g) { g.Frame(); }
FRAME_OF(ordinary)
FRAME_OF(boss)
FRAME_OF(all_bosses)
FRAME_OF(first)
FRAME_OF(cls)
FRAME_OF(blast)
FRAME_OF(picked)
#undef FRAME_OF

void FrameOf(int kind, game::Game& g) {
  if (kind <= kOrdinary4) return FrameOf_ordinary(g);
  if (kind <= kBoss3) return FrameOf_boss(g);
  switch (kind) {
    case kAllBosses: return FrameOf_all_bosses(g);
    case kFirst: return FrameOf_first(g);
    case kCls: return FrameOf_cls(g);
    default: return FrameOf_blast(g);
  }
}

struct Frames {
  std::vector<int> kind;
  std::vector<int> t;           // the frame's T, the wave's frame counter
  std::vector<int64_t> sent;    // bytes the frame's presents sent
  std::vector<int64_t> ns;
  uint64_t hash = 0, bytes = 0;  // FNV-1a (64 bits) of every byte sent
};

// One whole run: the game's own steps from the prompt on, with each frame
// timed. `known` (from an earlier run of the same seed) routes each frame
// through its kind's function; otherwise kinds are found as the frames come.
// With --callgrind SEED N, frame N of that seed's run (counted from 0, as
// the table's "frame" column gives it) goes through FrameOf_picked instead:
// one frame's instructions on their own.
uint32_t picked_seed = 0;
int picked_n = -1;

//
// A run's first frame comes after the prompt, with nothing of the game in
// the caches: the first play of a seed times it so, cold. With `warm_first`
// a play of that frame alone runs just before the timed one (after this
// run's set-up), which then times it hot, as the table has every frame.
Frames Play(uint32_t seed, const Frames* known, int frame_cap = kFrameCap, bool warm_first = false) {
  KeepingBackend backend;
  // Room for any frame's bytes, and for the run's sleeps: a frame that
  // grows them would be timed with the allocation.
  backend.out.reserve(1 << 16);
  if (frame_cap > 1) backend.ReserveSleepLog(1 << 17);
  backend.TypeLine("Elk Rope at Sun");  // the immortal mode
  backend.EndInputWhenExhausted(true);  // the talent offers are declined
  con::Console console(backend);
  auto game = std::make_unique<game::Game>(console);
  game::Game& g = *game;
  Frames f;
  // As the program entry does it, up to the wave loop.
  g.Color(0);
  g.Put("请输入密码:");
  g.code = console.ReadLine();
  console.SetCursorVisible(false);
  console.Seed(seed);
  g.StartValues();
  g.Restart();
  if (warm_first) Play(seed, known, 1);
  for (int n = 0; n < frame_cap;) {
    if (!g.WaveStart()) break;
    bool first = true;
    do {
      const uint64_t wipes = console.screen().Wipes();
      backend.TakeFrame();  // what came between frames (a wave's banner)
      const auto t0 = std::chrono::steady_clock::now();
      if (known && seed == picked_seed && n == picked_n)
        FrameOf_picked(g);
      else if (known)
        FrameOf(known->kind[static_cast<size_t>(n)], g);
      else
        g.Frame();
      const auto t1 = std::chrono::steady_clock::now();
      // The clear of every 50th frame is one wipe; a flash makes more.
      const uint64_t wiped = console.screen().Wipes() - wipes;
      const bool cls = g.T % 50 == 1;
      int kind = g.Boss == 6   ? kAllBosses
                 : g.Boss != 0 ? kBoss1 + g.Boss - 1
                               : kOrdinary1 + g.L - 1;
      if (wiped > (cls ? 1u : 0u)) kind = kBlast;
      else if (first) kind = kFirst;
      else if (cls) kind = kCls;
      first = false;
      f.kind.push_back(kind);
      f.t.push_back(g.T);
      f.sent.push_back(static_cast<int64_t>(backend.out.size()));
      backend.TakeFrame();
      f.ns.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
      ++n;
    } while (g.WaveGoesOn() && n < frame_cap);
    g.Map(-1, 0);
    const int outcome = g.Outcome();
    if (outcome == 0) g.Restart();
    if (outcome == 2) break;
  }
  backend.TakeFrame();
  f.hash = backend.hash;
  f.bytes = backend.bytes;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // --no-avx2: the renderer's SSE2 loops, as on a processor without AVX2.
  if (argc > 1 && std::strcmp(argv[1], "--no-avx2") == 0) {
    con::Renderer::AllowAvx2(false);
    --argc;
    ++argv;
  }
  const bool callgrind = argc > 1 && std::strcmp(argv[1], "--callgrind") == 0;
  if (callgrind && argc > 3) {
    picked_seed = static_cast<uint32_t>(std::atoi(argv[2]));
    picked_n = std::atoi(argv[3]);
  }
  std::vector<int64_t> sum(kKinds), worst(kKinds);
  // Where each kind's worst frame is: its seed, its T and the bytes it sent.
  std::vector<std::string> worst_at(kKinds);
  std::vector<int> count(kKinds);
  int64_t cold_first = 0;  // the worst of the runs' first frames, cold
  for (uint32_t seed : kSeeds) {
    Frames best = Play(seed, nullptr);
    cold_first = std::max(cold_first, best.ns[0]);
    if (callgrind) {
      Play(seed, &best);
    } else {
      for (int r = 1; r < kRepeats; ++r) {
        Frames again = Play(seed, &best, kFrameCap, true);
        for (size_t i = 0; i < best.ns.size(); ++i) best.ns[i] = std::min(best.ns[i], again.ns[i]);
      }
    }
    std::printf("seed %2" PRIu32 ": %zu frames, %" PRIu64 " bytes presented, hash %016" PRIx64 "\n",
                seed, best.kind.size(), best.bytes, best.hash);
    for (size_t i = 0; i < best.kind.size(); ++i) {
      const int k = best.kind[i];
      sum[static_cast<size_t>(k)] += best.ns[i];
      if (best.ns[i] > worst[static_cast<size_t>(k)]) {
        worst[static_cast<size_t>(k)] = best.ns[i];
        worst_at[static_cast<size_t>(k)] = "seed " + std::to_string(seed) + " frame " + std::to_string(i) +
                                           " (T " + std::to_string(best.t[i]) + "), " +
                                           std::to_string(best.sent[i]) + " bytes";
      }
      ++count[static_cast<size_t>(k)];
    }
  }
  if (callgrind) return 0;
  std::printf("rules + present per frame, least of %d repeats (us):\n", kRepeats);
  std::printf("  %-13s %7s %7s %7s  %s\n", "kind", "frames", "mean", "worst", "worst frame");
  for (int k = 0; k < kKinds; ++k) {
    if (count[static_cast<size_t>(k)] == 0) continue;
    std::printf("  %-13s %7d %7.2f %7.2f  %s\n", KindName(k).c_str(), count[static_cast<size_t>(k)],
                static_cast<double>(sum[static_cast<size_t>(k)]) / count[static_cast<size_t>(k)] / 1e3,
                static_cast<double>(worst[static_cast<size_t>(k)]) / 1e3, worst_at[static_cast<size_t>(k)].c_str());
  }
  std::printf("a run's first frame cold, right after the prompt: worst %.2f us\n",
              static_cast<double>(cold_first) / 1e3);
  return 0;
}

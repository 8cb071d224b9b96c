// Makes the demo run that `flipside --demo` plays: a practice run (real hit
// points) played by demo::Player on the headless console, tried seed after
// seed until one is won after at least one loss, with enough jumps, flips
// and pickups to look like play. `make demo` runs it; the test of the demo
// file says when the rules have changed so that it must be made again.
//
//   make_demo OUT.run [FIRST_SEED]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/runs/recording.h"
#include "tools/demo_player.h"
#include "game/game.h"
#include "game/runs.h"
#include "support/recorded.h"

#ifndef FLIPSIDE_VERSION
#define FLIPSIDE_VERSION "0"
#endif

namespace {

struct Cap : std::runtime_error {
  Cap() : std::runtime_error("too long") {}
};

struct Tried {
  std::string bytes;
  con::RunSummary summary;
  demo::Showed showed;
};

// A whole practice run with the seed `seed`, the player's reflexes seeded
// the same; abandoned once it is too long to watch or too full of losses.
Tried Try(uint32_t seed) {
  testing_support::AnsweringBackend inner;
  inner.talents = "yn";  // take the first talent offered, keep the next one, and so on
  con::RecordingBackend rec(inner);
  con::Console console(rec);
  auto game = std::make_unique<game::Game>(console);
  game::Game& g = *game;
  testing_support::MemorySink sink;
  game::RunTally tally;
  demo::Player player(seed);
  rec.after_sleep = [&](int ms) { tally.Observe(g, ms); };
  inner.on_sleep = [&](int ms) {
    if (ms != g.FrameTime()) return;
    player.Frame(g, inner);
    if (tally.frames > 16000 || player.showed.deaths > 4) throw Cap();
  };
  inner.TypeLine("Bluntwater deck");
  auto seed_now = [&] {
    rec.Start({.version = FLIPSIDE_VERSION, .mode = "practice", .seed = seed, .wide = false}, &sink);
    return seed;
  };
  con::RunOutcome outcome = con::RunOutcome::Quit;
  try {
    if (g.Main(seed_now) == game::RunEnd::Win) outcome = con::RunOutcome::Won;
  } catch (const Cap&) {
  }
  rec.Finish(tally.Summary(outcome));
  return {sink.bytes, tally.Summary(outcome), player.showed};
}

bool WorthWatching(const Tried& t) {
  const demo::Showed& s = t.showed;
  return t.summary.outcome == con::RunOutcome::Won && t.summary.deaths >= 1 && t.summary.deaths <= 3 &&
         s.jumps >= 40 && s.flips >= 20 && s.powers >= 8;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_demo OUT.run [FIRST_SEED]\n");
    return 2;
  }
  const uint32_t first = argc == 3 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  for (uint32_t seed = first; seed < first + 200; ++seed) {
    const Tried t = Try(seed);
    const demo::Showed& s = t.showed;
    std::printf("seed %u: %s, wave %d, %d frames, %d deaths; %d jumps, %d flips, %d drifts, %d pickups\n",
                seed, t.summary.outcome == con::RunOutcome::Won ? "won" : "not won", t.summary.waves,
                t.summary.frames, t.summary.deaths, s.jumps, s.flips, s.drifts, s.powers);
    if (!WorthWatching(t)) continue;
    std::ofstream out(argv[1], std::ios::binary);
    out << t.bytes;
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_demo: cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("kept seed %u in %s (%zu bytes)\n", seed, argv[1], t.bytes.size());
    return 0;
  }
  std::fprintf(stderr, "make_demo: no seed gave a run worth watching\n");
  return 1;
}

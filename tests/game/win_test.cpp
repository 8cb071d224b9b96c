// The whole game, headless: from the access-code prompt to "YOU WIN !", with
// the runner left at home (no keys at all). The bosses fall to whatever the
// runner picks up on its way: water drops, darts and blasts.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

struct Cap : std::runtime_error {
  Cap() : std::runtime_error("frame cap reached") {}
};

constexpr int kFrameCap = 60000;

struct Result {
  game::RunEnd end{};
  bool capped = false;
  int frames = 0;          // every frame played, retries included
  int deaths = 0;          // attempts lost over the run
  int boss_frames[4] = {};  // waves 1, 3, 5 and 7, last attempt
  int bosses_seen = 0;     // bit b set when Boss was b
};

// Plays a whole run with `code`; the talent offers are declined (the end of
// the scripted input keeps the talent).
Result Play(Headless& h, uint32_t seed, const std::string& code) {
  game::Game& g = h.game();
  h.backend.TypeLine(code);
  h.backend.EndInputWhenExhausted(true);
  Result r;
  int last_t = -1, last_d = 0;
  h.backend.on_sleep = [&](int) {
    // Every frame sleeps once with a new T; within a frame and between waves
    // T stands still, but for the flash of wave 7, which comes with T = 0.
    if (g.T != last_t) ++r.frames;
    last_t = g.T;
    if (g.D != last_d && g.D > 0) ++r.deaths;
    last_d = g.D;
    if (g.Win % 2 != 0) r.boss_frames[g.Win / 2] = g.Win == 7 || g.D > 0 ? g.T : g.T - 1400;
    if (g.Boss != 0) r.bosses_seen |= 1 << g.Boss;
    if (r.frames > kFrameCap) throw Cap();
  };
  try {
    r.end = g.Main([seed] { return seed; });
  } catch (const Cap&) {
    r.capped = true;
  }
  r.frames -= 1;  // the flash of wave 7
  return r;
}

void ExpectWon(Headless& h, const Result& r) {
  game::Game& g = h.game();
  ASSERT_FALSE(r.capped) << "wave " << g.Win << " Bblo " << g.Bblo;
  EXPECT_EQ(r.end, game::RunEnd::Win);
  EXPECT_EQ(g.Win, 7);
  EXPECT_EQ(r.bosses_seen, (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6));
  EXPECT_EQ(h.Text(15, 22, 9), "YOU WIN !");
  // Waves 1, 3 and 5 end only when the boss has no hit points left.
  for (int k = 0; k < 3; ++k) EXPECT_GT(r.boss_frames[k], 0) << k;
  EXPECT_LE(r.boss_frames[3], 450);
}

void Report(const char* mode, uint32_t seed, const Headless& h, const Result& r) {
  std::cout << mode << " seed " << seed << ": won in " << r.frames << " frames, " << r.deaths
            << " deaths (boss waves " << r.boss_frames[0] << ", " << r.boss_frames[1] << ", "
            << r.boss_frames[2] << "; wave 7 " << r.boss_frames[3] << "), " << h.backend.Now() / 1000
            << " s of play, bosses " << h.g->Bl[0] << h.g->Bl[1] << h.g->Bl[2] << "\n";
}

TEST(WholeGame, AnImmortalRunnerStayingHomeWinsEveryWave) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    Headless h(seed);
    const Result r = Play(h, seed, "Elk Rope at Sun");
    ExpectWon(h, r);
    EXPECT_EQ(r.deaths, 0);
    EXPECT_EQ(r.frames, 4 * 1400 + r.boss_frames[0] + r.boss_frames[1] + r.boss_frames[2] + r.boss_frames[3]);
    Report("immortal", seed, h, r);
  }
}

TEST(WholeGame, APracticeRunWinsThroughItsLosses) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    Headless h(seed);
    const Result r = Play(h, seed, "Bluntwater deck");
    ExpectWon(h, r);
    Report("practice", seed, h, r);
  }
}

}  // namespace

// The whole game, headless: from the access-code prompt to "YOU WIN !" in the
// immortal play mode, with the runner left at home (no keys at all). The
// bosses fall to whatever the runner picks up on its way: water drops, darts
// and blasts.
#include <gtest/gtest.h>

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

// Frames of each wave, from the last T seen in it (an immortal runner never
// loses, so every wave is played once). Boss waves 1, 3 and 5 count on from 1400.
int FramesOf(const std::map<int, int>& last_t) {
  int frames = 0;
  for (const auto& [win, t] : last_t) frames += (win % 2 != 0 && win != 7) ? t - 1400 : t;
  return frames;
}

TEST(WholeGame, AnImmortalRunnerStayingHomeWinsEveryWave) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    Headless h(seed);
    game::Game& g = h.game();
    h.backend.TypeLine("Elk Rope at Sun");
    h.backend.EndInputWhenExhausted(true);  // the talent offers are declined
    std::map<int, int> last_t;
    int bosses_seen = 0;
    h.backend.on_sleep = [&](int) {
      last_t[g.Win] = g.T;
      if (g.Boss != 0) bosses_seen |= 1 << g.Boss;
      if (FramesOf(last_t) > kFrameCap) throw Cap();
    };
    game::RunEnd end{};
    ASSERT_NO_THROW(end = g.Main([seed] { return seed; })) << "seed " << seed << " wave " << g.Win << " Bblo " << g.Bblo;
    EXPECT_EQ(end, game::RunEnd::Win);
    EXPECT_EQ(g.Win, 7);
    EXPECT_EQ(g.D, 0);
    EXPECT_EQ(bosses_seen, (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6));
    EXPECT_EQ(h.Text(15, 22, 9), "YOU WIN !");
    // Waves 1, 3 and 5 end only when the boss has no hit points left.
    for (int win : {1, 3, 5}) EXPECT_GT(last_t[win], 1400) << win;
    EXPECT_LE(last_t[7], 450);
    std::cout << "seed " << seed << ": won in " << FramesOf(last_t) << " frames (boss waves "
              << last_t[1] - 1400 << ", " << last_t[3] - 1400 << ", " << last_t[5] - 1400 << "; wave 7 "
              << last_t[7] << "), " << h.backend.Now() / 1000 << " s of play, bosses " << g.Bl[0] << g.Bl[1] << g.Bl[2] << "\n";
  }
}

}  // namespace

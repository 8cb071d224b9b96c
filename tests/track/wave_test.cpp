// Whole ordinary waves run headless, one per monster pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/fixture.h"

namespace {

using game::Game;
using testing_support::Headless;

TEST(Wave, EveryPatternRunsAWholeWaveAndLeavesTheGroundLineWhole) {
  for (int pattern = 1; pattern <= 4; ++pattern) {
    SCOPED_TRACE(testing::Message() << "pattern " << pattern);
    Headless h(static_cast<uint32_t>(1000 + pattern));
    Game& g = *h.g;
    g.code = "hold on 1";
    g.Restart();
    g.Win = 0;
    g.T = 0;
    g.bl = 0;
    g.br = -1;
    for (auto& drop : g.I) drop[0] = drop[1] = -1;
    g.Boss = 0;
    g.L = pattern;
    g.Ding = 6.25f;
    g.Blomax = 999999999;
    g.Blo = 1e9f;

    int busiest = 0;
    for (int frame = 1; frame <= 1400; ++frame) {
      g.Frame();
      busiest = std::max(busiest, g.br - g.bl + 1);
    }
    EXPECT_EQ(g.T, 1400);
    EXPECT_FALSE(g.WaveGoesOn());
    EXPECT_GT(g.Blo, 0);
    EXPECT_GE(busiest, 5);

    // Whatever is still on the track is erased by its dead step; every blank
    // run written over line 20 must have mended it.
    for (int i = g.bl; i <= g.br; ++i) g.B[i].live = 0;
    g.ObjectPass();
    EXPECT_EQ(g.br, -1);
    EXPECT_EQ(h.Line(20), std::string(60, '='));
  }
}

}  // namespace

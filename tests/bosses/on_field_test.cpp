// Whole immortal runs with a restless keyboard: no boss ever leaves the field.
// A speed left over from an attack cut short at the end of a boss wave once
// carried a boss off the field for the whole of wave 7, out of reach of every
// dart and drawn at unrelated places through refused cursor moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

struct Stop {};

TEST(BossesOnField, NoBossLeavesTheFieldInAWholeRun) {
  for (uint32_t seed : {69u, 85u, 3u, 11u, 29u, 40u}) {
    Headless h(seed);
    game::Game& g = h.game();
    h.backend.TypeLine("Elk Rope at Sun");
    h.backend.EndInputWhenExhausted(true);
    // The keys change every 8 frames, from a generator of their own so the
    // game's draws are untouched.
    uint32_t keys = seed * 2654435761u + 1;
    int frames = 0;
    std::string off;
    h.backend.on_sleep = [&](int) {
      if (++frames % 8 == 0) {
        keys = keys * 1103515245u + 12345u;
        for (int k = 0; k < 4; ++k) {
          const auto key = static_cast<con::Key>(k);
          if ((keys >> (16 + 3 * k)) % 4 == 0) h.backend.Hold(key); else h.backend.Release(key);
        }
      }
      const float places[3][2] = {{g.Bx1, g.By1}, {g.Bx2, g.By2}, {g.Bx3, g.By3}};
      for (int b = 1; b <= 3; ++b) {
        if (g.Boss != b && g.Boss != 6) continue;
        const float row = places[b - 1][0], col = places[b - 1][1];
        if (off.empty() && (row < 0 || row > con::kLines - 1 || col < 0 || col > con::kCols / 2 - 1)) {
          std::ostringstream s;
          s << "boss " << b << " at (" << row << ", " << col << ") in wave " << g.Win << ", T " << g.T;
          off = s.str();
        }
      }
      if (frames > 40000) throw Stop();
    };
    game::RunEnd end{};
    EXPECT_NO_THROW(end = g.Main([seed] { return seed; })) << "seed " << seed << ": no end in 40000 frames";
    EXPECT_EQ(end, game::RunEnd::Win) << "seed " << seed;
    EXPECT_EQ(off, "") << "seed " << seed;
  }
}

}  // namespace

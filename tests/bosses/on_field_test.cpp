// Whole runs with a restless keyboard: no boss ever leaves the field. A
// speed left over from an attack cut short at the end of a boss wave once
// carried a boss off the field for the whole of wave 7, out of reach of every
// dart and drawn at unrelated places through refused cursor moves; in the
// normal mode, losses in the middle of boss 1's shots once let it drift off
// the right of the field, the drift starting again at every retry.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "support/fixture.h"

namespace {

using testing_support::Headless;

struct Stop {};

TEST(BossesOnField, NoBossLeavesTheFieldInAWholeRun) {
  struct Case {
    const char* code;
    uint32_t seed;
    int frames;     // played at most
    bool must_win;  // within them
  } cases[] = {
      {"Elk Rope at Sun", 69, 40000, true}, {"Elk Rope at Sun", 85, 40000, true},
      {"Elk Rope at Sun", 3, 40000, true},  {"Elk Rope at Sun", 11, 40000, true},
      {"Elk Rope at Sun", 29, 40000, true}, {"Elk Rope at Sun", 40, 40000, true},
      // Normal runs lost again and again in boss waves.
      {"Pelican mist", 85, 6000, false},    {"Pelican mist", 139, 6000, false},
  };
  for (const Case& c : cases) {
    const uint32_t seed = c.seed;
    Headless h(seed);
    game::Game& g = h.game();
    h.backend.TypeLine(c.code);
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
        // Its sprite reaches a row above and below it and from a cell left
        // of it to two right, all within the 60x37 grid (boss 2 backs off
        // as far as column 28.5).
        const float row = places[b - 1][0], col = places[b - 1][1];
        if (off.empty() && !(row > 0 && row < con::kLines - 1 && col > 0.5f && col <= 28.5f)) {
          std::ostringstream s;
          s << "boss " << b << " at (" << row << ", " << col << ") in wave " << g.Win << ", T " << g.T
            << ", deaths " << g.D;
          off = s.str();
        }
      }
      if (frames > c.frames) throw Stop();
    };
    game::RunEnd end{};
    if (c.must_win) {
      EXPECT_NO_THROW(end = g.Main([seed] { return seed; })) << "seed " << seed << ": no end in 40000 frames";
      EXPECT_EQ(end, game::RunEnd::Win) << "seed " << seed;
    } else {
      EXPECT_THROW(g.Main([seed] { return seed; }), Stop) << "seed " << seed;
    }
    EXPECT_EQ(off, "") << c.code << ", seed " << seed;
  }
}

}  // namespace

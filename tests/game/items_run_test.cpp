// An immortal run through the ordinary waves in which the runner collects
// every pickup of the item schedule: the powers run alongside the monsters,
// and every blast leaves the ground line whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "console/numbers.h"
#include "support/fixture.h"

namespace {

using testing_support::Headless;

// Roll of the item schedule that brings each pickup.
const std::map<int, int> kRollOf = {{-3, 1}, {-4, 2}, {-5, 3}, {-6, 4}, {-7, 5}, {-8, 20}, {-9, 30}};

TEST(ItemsRun, AnImmortalRunnerCollectsEveryPickupAndTheGroundSurvivesEveryBlast) {
  Headless h(2024);
  game::Game& g = h.game();
  g.code = "hold on 1";  // immortal
  int blasts_this_frame = 0, blasts = 0;
  h.backend.on_sleep = [&](int ms) {
    const uint8_t attr = h.console.screen().At(0, 0).attr;
    if (ms == 20 && (attr == 0x3F || attr == 0x9F)) ++blasts_this_frame;
  };

  std::map<int, int> collected;  // kind -> times
  int rolled = 0;                     // kind of the pickup rolled for this frame
  int tracked = -1, tracked_kind = 0;  // the pickup on its way to the runner
  float tracked_y = 0;
  g.Restart();
  for (int wave : {0, 2, 4, 6}) {
    SCOPED_TRACE(testing::Message() << "wave " << wave);
    g.Win = wave;
    g.D = 0;
    if (wave > 0) h.backend.Type('n');  // no new talent
    ASSERT_TRUE(g.WaveStart());
    do {
      // The scripted runner jumps now and then, and hangs under the line for a while.
      if (g.T % 97 == 50) h.backend.Hold(con::Key::Up);
      if (g.T % 97 == 51) h.backend.Release(con::Key::Up);
      if (g.T % 400 == 200) h.backend.Hold(con::Key::Down);
      if (g.T % 400 == 201) h.backend.Release(con::Key::Down);
      if (g.T % 400 == 300) h.backend.Hold(con::Key::Up);
      if (g.T % 400 == 301) h.backend.Release(con::Key::Up);

      // Every 30 frames (outside a run of orbs) the next pickup not yet
      // collected replaces the pending roll, on the
      // runner's row; the schedule acts on it in the coming frame.
      if (tracked < 0 && g.Gd[2] == 0 && g.T % 30 == 0) {
        for (auto [kind, roll] : kRollOf)
          if (collected[kind] == 0) {
            g.Gd[1] = roll;
            g.Gd[3] = std::clamp(con::TruncToInt(g.X), 8, 23);
            rolled = kind;
            break;
          }
      }
      const int before = g.br;
      blasts_this_frame = 0;
      g.Frame();
      blasts += blasts_this_frame;

      if (tracked >= 0) {
        const game::Obj& o = g.B[tracked];
        // Gone before the left edge retires it: collected. (A wind-back may
        // have zeroed the record since.)
        if (o.kind != tracked_kind || !o.live) {
          if (tracked_y > 2) collected[tracked_kind] += 1;
          tracked = -1;
        } else {
          tracked_y = o.y;
        }
      }
      if (rolled != 0) {
        for (int i = before + 1; i <= g.br; ++i)
          if (g.B[i].kind == rolled && g.B[i].live) {
            tracked = i;
            tracked_kind = rolled;
            tracked_y = g.B[i].y;
          }
        rolled = 0;
      }

      if (blasts_this_frame > 0) {
        // At the far right the runner's sprite runs past the last column and
        // wraps onto the first cells of the next lines; the rest of the
        // ground line must be whole.
        const int from = g.Y >= 27 ? 4 : 0;
        const std::string ground = h.Text(20, from, 60 - from);
        EXPECT_EQ(ground.find(' '), std::string::npos) << "T " << g.T << ": " << ground;
      }
    } while (g.WaveGoesOn());
    ASSERT_GT(g.Blo, 0);
  }
  for (auto [kind, roll] : kRollOf) EXPECT_GE(collected[kind], 1) << "pickup kind " << kind;
  EXPECT_GE(blasts, 2) << "the wind and the thunder each blast";
}

}  // namespace

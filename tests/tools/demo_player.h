// The player of the demo run: a few plain reflexes on the headless console,
// so that the demo can be made again whenever the rules change. It jumps or
// flips away from what comes at its row, flips to a pickup on the other
// side of the line, and now and then jumps or drifts for no reason, as a
// person does. It reads the rules' state the way a player reads the screen:
// what is near, on which side of the line.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "console/headless.h"
#include "game/game.h"

namespace demo {

// What the run showed, to choose a run worth watching.
struct Showed {
  int jumps = 0, flips = 0, drifts = 0;
  int powers = 0;  // pickups that began a power or healed
  int deaths = 0;
};

class Player {
 public:
  explicit Player(uint32_t seed) : rng_(seed) {}

  // Called at every frame's sleep: lets go of the key pressed last, then
  // maybe presses another.
  void Frame(const game::Game& g, con::HeadlessBackend& keys) {
    Notice(g);
    if (held_frames_ > 0 && --held_frames_ == 0) keys.Release(held_);
    if (held_frames_ > 0) return;
    if (rest_ > 0) {
      --rest_;
      return;
    }
    const bool on_top = g.Down == 0;
    const bool standing = g.Up == 0 && (g.X == 18.0f || g.X == 22.0f);
    // A monster or a shot coming at the runner's row within a few cells.
    bool threat = false, pickup_across = false;
    for (int i = g.bl; i <= g.br && i < game::kStoreSize; ++i) {
      if (i < 0) continue;
      const game::Obj& o = g.B[i];
      if (!o.live) continue;
      const float ahead = o.y - g.Y;
      if (o.kind > 0 && o.kind <= 97 && ahead > -1 && ahead < 6 && std::fabs(o.x - g.X) < 2.5f)
        threat = true;
      // Pickups are kinds -2 to -9 (the orbs -10 and -11 are not worth a flip).
      if (o.kind <= -2 && o.kind >= -9 && ahead > 0 && ahead < 8 && (o.x < 20) != on_top)
        pickup_across = true;
    }
    const auto roll = rng_() % 1000;
    if (threat && standing) {
      if (on_top && roll % 3 != 0) {
        Press(con::Key::Up, keys, 2);
        ++showed.jumps;
      } else {
        Press(on_top ? con::Key::Down : con::Key::Up, keys, 2);
        ++showed.flips;
      }
    } else if (pickup_across && standing) {
      Press(on_top ? con::Key::Down : con::Key::Up, keys, 2);
      ++showed.flips;
    } else if (roll < 6 && standing) {
      Press(con::Key::Up, keys, 2);
      ++showed.jumps;
    } else if (roll < 9) {
      Press(roll % 2 ? con::Key::Right : con::Key::Left, keys, 8 + static_cast<int>(roll % 12));
      ++showed.drifts;
    }
  }

  Showed showed;

 private:
  void Press(con::Key k, con::HeadlessBackend& keys, int frames) {
    keys.Hold(k);
    held_ = k;
    held_frames_ = frames;
    rest_ = 3;  // a released key shows released for a few frames: the next press is new
  }
  void Notice(const game::Game& g) {
    const int powers[] = {g.Fire, g.Water, g.Wind, g.Thun, g.Magne, g.Biao};
    for (int k = 0; k < 6; ++k) {
      if (powers[k] > 0 && last_[k] == 0) ++showed.powers;
      last_[k] = powers[k];
    }
    if (g.Blo > last_blo_ + 15 && last_blo_ > 0 && g.T > 1) ++showed.powers;  // the heal
    last_blo_ = g.Blo;
    if (g.D != last_d_ && g.D > 0) ++showed.deaths;
    last_d_ = g.D;
  }
  std::mt19937 rng_;
  con::Key held_ = con::Key::Up;
  int held_frames_ = 0, rest_ = 0;
  int last_[6] = {};
  float last_blo_ = 0;
  int last_d_ = 0;
};

}  // namespace demo

// The rules that decide when an arrow key counts as held: from press to
// release where the terminal reports releases, else inferred from presses,
// autorepeat and silence. Fed events with their times, never reading a
// clock, so they run on a fake clock in tests.
#pragma once

#include <array>
#include <cstdint>

#include "console/backend.h"

namespace con {

// Every timing constant of held-key detection, in one place.
struct HoldTiming {
  // Events of one key closer together than this belong to one hold
  // (autorepeat runs every 30-40 ms); farther apart they are separate presses
  // (fast tapping stays above ~100 ms between taps).
  int64_t repeat_gap_ms = 80;
  // Up and Down, without release events: silence this long after the last
  // event ends the hold, so a tap is released in time for the next tap.
  int64_t jump_release_ms = 80;
  // Left and Right after a press with no repeat yet: held this long, which
  // covers the autorepeat delay of common setups (250-660 ms) plus jitter.
  int64_t first_repeat_wait_ms = 700;
  // Left and Right once repeats flow: released after this many repeat
  // intervals without an event ...
  int64_t repeat_intervals_to_release = 3;
  // ... with the measured interval (starting at 40 ms) kept within these bounds.
  int64_t repeat_release_min_ms = 90;
  int64_t repeat_release_max_ms = 150;
  int64_t default_repeat_ms = 40;
};

// Whether each arrow key counts as held at the moment of a poll. With release
// events (keyboard protocol) a key is held from press to release; without them
// holds are inferred from presses, autorepeat and silence. Either way a press
// is shown to at least one frame, and a new press of a key that a frame has
// seen held is shown released to one frame first, so every press counts once
// for a game that polls once per frame and latches keys until seen released.
// Every poll of a key within one frame gets the same answer (the game asks
// for up and down twice a frame: to act, then to release its latch).
class HoldTracker {
 public:
  explicit HoldTracker(HoldTiming timing = {}) : t_(timing) {}

  void SetReleaseEvents(bool on) { release_events_ = on; }
  bool ReleaseEvents() const { return release_events_; }

  void Press(Key key, int64_t now);
  void Repeat(Key key, int64_t now);
  void Release(Key key, int64_t now);
  // The window lost focus: no key can be known to be held.
  void ReleaseAll();
  // A new frame begins (the game slept): the next poll of each key decides anew.
  void NextFrame();
  // The poll: is the key held at `now`? Repeats the frame's first answer.
  bool Held(Key key, int64_t now);

  const HoldTiming& timing() const { return t_; }

 private:
  struct State {
    bool down = false;       // release events: between press and release
    bool shown = false;      // the latest frame's answer was held
    bool answered = false;   // this frame's answer is given (in `shown`)
    bool need_gap = false;   // next frame must see released (a new press follows)
    bool need_show = false;  // a press no frame has seen yet
    bool repeating = false;  // without release events: repeats are flowing
    bool any = false;        // an event has been seen since the last release
    int64_t last = 0;        // time of the last event
    int64_t interval = 0;    // measured autorepeat interval
  };
  static int Index(Key k) { return static_cast<int>(k); }
  static bool IsJump(Key k) { return k == Key::Up || k == Key::Down; }
  void NewPress(State& s);
  bool InferredHeld(Key key, const State& s, int64_t now) const;

  HoldTiming t_;
  bool release_events_ = false;
  std::array<State, 4> s_{};
};

}  // namespace con

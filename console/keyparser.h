// Keyboard input without a terminal: a parser fed with bytes and the time they
// arrived, and the rules that decide when an arrow key counts as held.
// Neither reads a clock or a file, so both run on a fake clock in tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace con {

struct KeyEvent {
  enum class Type {
    ArrowPress,    // an arrow went down (or an autorepeat that is not marked as one)
    ArrowRepeat,   // an autorepeat marked as one (keyboard protocol)
    ArrowRelease,  // an arrow went up (keyboard protocol)
    Typed,         // a typed key: `code` is a byte (Enter 13, Backspace 127, ...)
    Interrupt,     // Ctrl+C reported as a key (keyboard protocol): end the program
    Suspend,       // Ctrl+Z reported as a key
    Quit,          // Ctrl+\ reported as a key
    FocusIn,
    FocusOut,
    CursorReport,      // reply to CSI 6n: `row`, `col` (1-based)
    KeyboardFlags,     // reply to CSI ? u: the protocol is there
    DeviceAttributes,  // reply to CSI c
  };
  Type type;
  Key key = Key::Up;
  int code = 0;
  int row = 0, col = 0;
  int64_t time_ms = 0;
};

class KeyParser {
 public:
  // A lone ESC waits this long for the rest of a sequence before it counts
  // as the Escape key.
  static constexpr int64_t kEscWaitMs = 50;

  // Parses `bytes` that arrived at `now_ms`; appends complete events to `out`.
  // A sequence cut off at the end waits for the next call.
  void Feed(std::string_view bytes, int64_t now_ms, std::vector<KeyEvent>& out);
  // Ends a lone ESC that has waited long enough (call when no bytes came).
  void Expire(int64_t now_ms, std::vector<KeyEvent>& out);
  bool Pending() const { return !pending_.empty(); }
  // Bytes of an unfinished sequence waiting for the next call (at most 64).
  size_t PendingBytes() const { return pending_.size(); }

 private:
  // Parses one event from the start of `s`; returns bytes used, 0 if `s` is
  // an incomplete sequence.
  size_t ParseOne(std::string_view s, int64_t now, std::vector<KeyEvent>& out);
  void Csi(std::string_view params, char intermediate, char final, int64_t now,
           std::vector<KeyEvent>& out);
  // Drops the rest of an over-long sequence from the start of `s`; returns
  // the bytes dropped (its final byte included) and ends the dropping when
  // the sequence ends.
  size_t SkipOverlong(std::string_view s);

  std::string pending_;
  // Where an over-long sequence, given up before its final byte came, stands:
  // what follows of it is dropped as it arrives, just as the whole sequence
  // would have been had it come in one read.
  enum class Overlong { None, CsiParams, CsiIntermediates, Ss3 } overlong_ = Overlong::None;
  int64_t pending_since_ = 0;
};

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

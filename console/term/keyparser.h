// Keyboard input without a terminal: a parser fed with bytes and the time
// they arrived, turning them into key events (presses, repeats, releases,
// typed keys, the terminal's answers). It never reads a clock or a file, so
// every sequence and partial read is a unit test. What counts as held is
// holds.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/term/holds.h"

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

}  // namespace con

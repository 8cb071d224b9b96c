// What the two play backends (a POSIX terminal, the Windows console) share:
// the game's waits are spent in the backend's own wait on its input, which
// takes presses, releases and typed keys as they come, so that a frame's
// key-state asks are answered without a system call.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/keyparser.h"
#include "console/platform.h"

namespace con {

// Milliseconds on the steady clock.
int64_t NowMs();

class WaitingBackend : public PlayBackend {
 public:
  // Waits on the input until the frame's time is up, taking what comes.
  void Sleep(int ms) override;
  // The frame's rules run within microseconds of the sleep's last wake-up:
  // its time stands for theirs, and asking costs no clock read.
  bool KeyHeld(Key key) override { return holds_.Held(key, now_ms_); }
  bool KeyWaiting() override { return !typed_.empty(); }
  int ReadKey() override;
  void WaitAnyKey() override;

 protected:
  // Waits until `deadline` (ms on the steady clock; -1: no limit) or until
  // input comes, handles what came and sets now_ms_ to the wake-up's time.
  virtual void Pump(int64_t deadline) = 0;
  // What the game shows while the window is smaller than the grid, cut to
  // the window's width.
  static std::string TooSmallText(int cols, int rows);

  HoldTracker holds_;
  std::deque<int> typed_;
  uint64_t arrow_presses_ = 0;
  // No input will come any more: a wait for a key ends at once (ReadKey
  // gives kEndOfInput). A backend that throws from Pump instead never sets it.
  bool input_ended_ = false;
  int64_t now_ms_ = NowMs();  // steady-clock time of the latest wake-up
};

}  // namespace con

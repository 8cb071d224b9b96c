// The backend of tests and benchmarks: a virtual clock that advances at once,
// scripted arrow keys and typed keys, no terminal.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"

namespace con {

// Thrown when the game waits for a typed key and the script has none left:
// a test that forgot an answer fails instead of hanging.
struct InputExhausted : std::runtime_error {
  InputExhausted() : std::runtime_error("headless input exhausted") {}
};

class HeadlessBackend : public Backend {
 public:
  // Virtual time in milliseconds since the start.
  int64_t Now() const { return now_; }

  // Arrow keys: held now / released now.
  void Hold(Key key) { held_[Index(key)] = true; }
  void Release(Key key) { held_[Index(key)] = false; }
  // Arrow key held during [from_ms, to_ms) of virtual time.
  void HoldDuring(Key key, int64_t from_ms, int64_t to_ms);

  // Typed keys, available from virtual time `at_ms` (default: at once).
  void Type(int key, int64_t at_ms = 0);
  // Types a line's characters followed by Enter.
  void TypeLine(const std::string& line, int64_t at_ms = 0);
  // After the last scripted key, ReadKey answers kEndOfInput instead of throwing.
  void EndInputWhenExhausted(bool on) { end_when_exhausted_ = on; }

  // Called at the start of every Sleep with the requested time; tests use it to
  // act between frames (or throw to stop a run).
  std::function<void(int ms)> on_sleep;

  int sleeps() const { return sleeps_; }
  // Every sleep requested so far, in order.
  const std::vector<int>& sleep_log() const { return sleep_log_; }
  // Room for `n` sleeps in the log, its memory touched now: a benchmark
  // that times frames would otherwise time the log's growth in a few.
  void ReserveSleepLog(size_t n) {
    sleep_log_.resize(sleep_log_.size() + n);
    sleep_log_.resize(sleep_log_.size() - n);
  }

  void Present(const Screen&) override {}
  void Sleep(int ms) override;
  bool KeyHeld(Key key) override;
  bool KeyWaiting() override;
  int ReadKey() override;

 private:
  struct Hold_ {
    Key key;
    int64_t from, to;
  };
  struct Typed {
    int key;
    int64_t at;
  };
  static int Index(Key k) { return static_cast<int>(k); }

  int64_t now_ = 0;
  std::array<bool, 4> held_{};
  std::vector<Hold_> holds_;
  std::deque<Typed> typed_;
  bool end_when_exhausted_ = false;
  int sleeps_ = 0;
  std::vector<int> sleep_log_;
};

}  // namespace con

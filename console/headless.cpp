/*
 * Plays scripted input against a virtual clock that only Sleep and ReadKey move; both key queries
 * compare the script's times with it.
 */
#include "console/headless.h"

#include <algorithm>

namespace con {

void HeadlessBackend::HoldDuring(Key key, int64_t from_ms, int64_t to_ms) {
  holds_.push_back({key, from_ms, to_ms});
}

void HeadlessBackend::Type(int key, int64_t at_ms) {
  Typed t{key, at_ms};
  // Inserting after equal times keeps keys in call order, so a line's characters, all sharing one
  // time, stay in sequence.
  auto pos = std::upper_bound(typed_.begin(), typed_.end(), t,
                              [](const Typed& a, const Typed& b) { return a.at < b.at; });
  typed_.insert(pos, t);
}

void HeadlessBackend::TypeLine(const std::string& line, int64_t at_ms) {
  for (unsigned char ch : line) Type(ch, at_ms);
  Type(13, at_ms);
}

void HeadlessBackend::Sleep(int ms) {
  ++sleeps_;
  sleep_log_.push_back(ms);
  // Runs before the clock moves: a throw here leaves now_ unchanged, the sleep already logged.
  if (on_sleep) on_sleep(ms);
  now_ += ms;
}

bool HeadlessBackend::KeyHeld(Key key) {
  if (held_[Index(key)]) return true;
  for (const Hold_& h : holds_)
    if (h.key == key && h.from <= now_ && now_ < h.to) return true;
  return false;
}

bool HeadlessBackend::KeyWaiting() { return !typed_.empty() && typed_.front().at <= now_; }

int HeadlessBackend::ReadKey() {
  if (typed_.empty()) {
    if (end_when_exhausted_) return kEndOfInput;
    throw InputExhausted();
  }
  Typed t = typed_.front();
  typed_.pop_front();
  // At 100, a key due at 250 moves the clock to 250; one due at 40 leaves it.
  now_ = std::max(now_, t.at);  // waiting for a key lets time pass
  return t.key;
}

}  // namespace con

/*
 * Runs the game's sleeps and key waits as loops around the backend's Pump, which updates the
 * clock, typed queue and arrow count they test.
 */
#include "console/waiting.h"

#include <algorithm>
#include <chrono>

namespace con {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WaitingBackend::Sleep(int ms) {
  holds_.NextFrame();
  now_ms_ = NowMs();
  // Input can wake Pump early, so the loop waits out the remainder; zero ms never pumps.
  const int64_t deadline = now_ms_ + ms;
  while (now_ms_ < deadline) Pump(deadline);
}

int WaitingBackend::ReadKey() {
  while (typed_.empty() && !input_ended_) Pump(-1);
  if (typed_.empty()) return kEndOfInput;
  const int k = typed_.front();
  typed_.pop_front();
  return k;
}

void WaitingBackend::WaitAnyKey() {
  // Earlier arrow presses don't count, but a key already queued ends the wait at once.
  const uint64_t presses = arrow_presses_;
  while (typed_.empty() && arrow_presses_ == presses && !input_ended_) Pump(-1);
  if (!typed_.empty()) typed_.pop_front();
}

std::string WaitingBackend::TooSmallText(int cols, int rows) {
  std::string msg = "Flipside needs 60x37 (now " + std::to_string(cols) + "x" + std::to_string(rows) + ")";
  // Ten columns leave "Flipside n".
  if (static_cast<int>(msg.size()) > cols) msg.resize(static_cast<size_t>(std::max(cols, 0)));
  return msg;
}

}  // namespace con

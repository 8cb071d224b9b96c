// The waits and the present every play backend shares.
#include "console/term/play_backend.h"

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
  // Fixed once, so input that ends a Pump early does not lengthen the frame: from 1000 with ms 33,
  // a wake-up at 1010 waits again until 1033.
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
  const uint64_t presses = arrow_presses_;
  while (typed_.empty() && arrow_presses_ == presses && !input_ended_) Pump(-1);
  // An arrow press or the input's end can leave the queue empty, and pop_front needs an element.
  if (!typed_.empty()) typed_.pop_front();
}

std::string WaitingBackend::TooSmallText(int cols, int rows) {
  std::string msg = "Flipside needs 60x37 (now " + std::to_string(cols) + "x" + std::to_string(rows) + ")";
  if (static_cast<int>(msg.size()) > cols) msg.resize(static_cast<size_t>(std::max(cols, 0)));
  return msg;
}

void WaitingBackend::Present(const Screen& screen) {
  // Kept by address for RedrawIfDue, so the screen must outlive later waits.
  screen_ = &screen;
  if (in_present_) return;
  in_present_ = true;
  BeforePresent();
  while (TooSmall()) {
    // The game stands still inside this wait until the window is large enough.
    ShowTooSmall(TooSmallText(cols_, rows_));
    // Only a Pump that sets this again ends the inner wait; the size is then checked anew, and the
    // flag, still true, forces the full redraw below.
    full_redraw_ = false;
    while (!full_redraw_) Pump(-1);
  }
  if (full_redraw_) {
    renderer_.SetOrigin((rows_ - kLines) / 2, (cols_ - kCols) / 2);
    ForgetShown();
    full_redraw_ = false;
  } else if (screen.Version() == shown_version_ && !CursorPending()) {
    // Left set, it would make every later present return early.
    in_present_ = false;
    return;
  }
  shown_version_ = screen.Version();
  Draw(screen);
  in_present_ = false;
}

void WaitingBackend::Draw(const Screen& screen) {
  // Frame appends, so the previous frame's bytes must go first.
  out_.clear();
  renderer_.Frame(screen, out_);
  if (!out_.empty()) Send(out_);  // one write per frame
}

}  // namespace con

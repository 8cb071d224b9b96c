// What every play backend that draws with the renderer's bytes shares (a
// POSIX terminal, the Windows console, a web terminal): the game's waits are
// spent in the backend's own wait on its input, which takes presses,
// releases and typed keys as they come, so that a frame's key-state asks are
// answered without a system call; and a present centres the grid, stands
// still behind a message while the window is too small, and sends only what
// changed, in one write.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/os/platform.h"
#include "console/term/keyparser.h"
#include "console/term/renderer.h"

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

  // Shows what changed since the last present, centred in the window; while
  // the window is smaller than the grid, shows why and waits for a resize.
  void Present(const Screen& screen) override;
  void SetCursorVisible(bool on) override { renderer_.SetCursorVisible(on); }
  bool WideAmbiguous() const override { return renderer_.WideAmbiguous(); }

  // What the game shows while the window is smaller than the grid, cut to
  // the window's width.
  static std::string TooSmallText(int cols, int rows);

 protected:
  // Waits until `deadline` (ms on the steady clock; -1: no limit) or until
  // input comes, handles what came and sets now_ms_ to the wake-up's time.
  // Ends with RedrawIfDue.
  virtual void Pump(int64_t deadline) = 0;
  // Writes bytes to the console as they are (a frame in one write).
  virtual void Send(const std::string& bytes) = 0;

  // A present's first step: a resize that came since the last wait.
  virtual void BeforePresent() {}
  // Shows `message` alone while the window is too small.
  virtual void ShowTooSmall(const std::string& message) { Send("\x1b[0m\x1b[2J\x1b[H" + message); }
  // The whole grid is drawn again (a resize, a resume): what the console shows is forgotten.
  virtual void ForgetShown() {}
  // The cursor still has to be shown, hidden or moved though no cell changed.
  virtual bool CursorPending() const { return renderer_.CursorPending(); }
  // Draws the cells that changed (the renderer's bytes in one write).
  virtual void Draw(const Screen& screen);

  // A redraw that cannot wait for the game's next present (it may be
  // waiting for a key): shows the last screen again now.
  void RedrawIfDue() {
    if (full_redraw_ && screen_ && !in_present_) Present(*screen_);
  }
  bool TooSmall() const { return rows_ < kLines || cols_ < kCols; }

  HoldTracker holds_;
  std::deque<int> typed_;
  uint64_t arrow_presses_ = 0;
  // No input will come any more: a wait for a key ends at once (ReadKey
  // gives kEndOfInput). A backend that throws from Pump instead never sets it.
  bool input_ended_ = false;
  int64_t now_ms_ = NowMs();  // steady-clock time of the latest wake-up

  Renderer renderer_;
  int rows_ = kLines, cols_ = kCols;  // the window's size
  bool full_redraw_ = true;           // the next present draws everything
  bool in_present_ = false;
  const Screen* screen_ = nullptr;  // the screen last presented, for redraws while waiting
  uint64_t shown_version_ = 0;
  std::string out_;  // a frame's bytes, reused frame after frame
};

}  // namespace con

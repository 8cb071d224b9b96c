// The backend for play in a browser: the game runs in a Web Worker, its
// waits spent in one asynchronous wait on the page's events (Asyncify turns
// the blocking loop into that), the renderer's bytes posted to a web
// terminal of exactly 60x37 cells, arrow keys held from keydown to keyup.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/platform.h"
#include "console/renderer.h"
#include "console/terminal.h"
#include "console/waiting.h"

namespace con {

class WebBackend : public WaitingBackend {
 public:
  // The page's terminal draws the ambiguous-width glyphs one column wide
  // unless `options` says wide.
  explicit WebBackend(const TerminalOptions& options);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // The last screen stays on the page as it is; `final_screen` is shown
  // once more so that nothing of it is left unsent.
  void Leave(const Screen* final_screen) override;
  bool WideAmbiguous() const override { return renderer_.WideAmbiguous(); }

  void Present(const Screen& screen) override;
  void SetCursorVisible(bool on) override { renderer_.SetCursorVisible(on); }

 private:
  void Pump(int64_t deadline) override;
  void Handle(const int* event);
  void PostModel() const;

  Renderer renderer_;
  std::array<bool, 4> down_{};
  bool left_ = false;
  uint64_t shown_version_ = 0;
  const Screen* screen_ = nullptr;  // the screen last presented
  std::string out_;
};

}  // namespace con

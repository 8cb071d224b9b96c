// The backend for play in a browser: the game runs in a Web Worker, its
// waits spent in one asynchronous wait on the page's events (Asyncify turns
// the blocking loop into that), the renderer's bytes posted to a web
// terminal of exactly 60x37 cells, arrow keys held from keydown to keyup.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/os/platform.h"
#include "console/term/renderer.h"
#include "console/term/play_backend.h"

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

 private:
  void Pump(int64_t deadline) override;
  // One message to the page a frame; nothing once the game has left.
  void Send(const std::string& bytes) override;
  void Handle(const int* event);
  void PostModel() const;

  std::array<bool, 4> down_{};
  bool left_ = false;
};

}  // namespace con

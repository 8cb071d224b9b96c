#include "console/os/web/web_backend.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/os/web/host.h"

namespace con {

namespace {

void (*g_last_words)() = nullptr;
std::string g_end_line;  // said when the page's quit ends the game

}  // namespace

void SetLastWords(void (*last_words)()) { g_last_words = last_words; }

void SetEndLine(std::string_view line) { g_end_line = std::string(line.substr(0, 1024)); }

WebBackend::WebBackend(const TerminalOptions& options) {
  renderer_.SetWideAmbiguous(options.ambiguous == TerminalOptions::Ambiguous::Wide);
  // The page's terminal is the grid's own size (rows_ and cols_ stay 60x37):
  // the field at its top left, never too small.
  holds_.SetReleaseEvents(true);  // keyup is a true release
  renderer_.SetCursorVisible(true);  // until the game hides it
  now_ms_ = NowMs();
}

WebBackend::~WebBackend() { Leave(nullptr); }

void WebBackend::Leave(const Screen* final_screen) {
  if (left_) return;
  if (final_screen) Present(*final_screen);
  left_ = true;
}

void WebBackend::Send(const std::string& bytes) {
  if (!left_) flipside_out(bytes.data(), bytes.size());
}

void WebBackend::Handle(const int* e) {
  switch (e[0]) {
    case web::kArrowDown:
    case web::kArrowUp: {
      if (e[1] < 0 || e[1] > 3) return;
      const Key key = static_cast<Key>(e[1]);
      bool& down = down_[static_cast<size_t>(e[1])];
      if (e[0] == web::kArrowUp) {
        down = false;
        holds_.Release(key, now_ms_);
      } else if (down || e[2]) {
        down = true;
        holds_.Repeat(key, now_ms_);
      } else {
        down = true;
        holds_.Press(key, now_ms_);
        ++arrow_presses_;
      }
      return;
    }
    case web::kTyped:
      typed_.push_back(e[1] & 0xFF);
      return;
    case web::kBlur:
      // The releases go to whatever has the keyboard now.
      holds_.ReleaseAll();
      down_ = {};
      return;
    case web::kModel:
      PostModel();
      return;
    case web::kQuit:
      // As Ctrl+C in a terminal: the run's file ends as quit, the game stops
      // where it stands.
      if (g_last_words) g_last_words();
      if (!g_end_line.empty()) std::fputs(g_end_line.c_str(), stderr);
      flipside_halt("quit");
      return;
    default:
      return;
  }
}

void WebBackend::PostModel() const {
  std::vector<uint32_t> cells;
  cells.reserve(kLines * kCols);
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kCols; ++col) {
      const Cell& c = screen_ ? screen_->At(line, col) : Cell{};
      cells.push_back(static_cast<uint32_t>(c.ch & 0x1FFFFF) | static_cast<uint32_t>(c.attr) << 21 |
                      static_cast<uint32_t>(c.wide) << 29 | static_cast<uint32_t>(c.cont) << 30);
    }
  flipside_model(cells.data(), cells.size());
}

void WebBackend::Pump(int64_t deadline) {
  int event[4];
  if (flipside_event(event)) {
    now_ms_ = NowMs();
  } else {
    const int64_t now = NowMs();
    flipside_wait(deadline < 0 ? -1 : static_cast<int>(std::clamp<int64_t>(deadline - now, 0, 1 << 30)));
    now_ms_ = NowMs();
    if (!flipside_event(event)) return;
  }
  do Handle(event);
  while (flipside_event(event));
  RedrawIfDue();
}

}  // namespace con

// The backend for real play in a Windows console: the game on a screen buffer
// of its own, drawn with the renderer's bytes through virtual-terminal output
// (or, where the console takes those bytes as plain text, with whole rows of
// character cells), the grid centred, arrow keys held from their press event
// to their release event, and the console put back as it was on every way
// out (normal end, Ctrl+C, Ctrl+Break, closing the window, logoff, shutdown,
// a crash).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/keyparser.h"
#include "console/platform.h"
#include "console/renderer.h"
#include "console/terminal.h"
#include "console/waiting.h"

namespace con {

class WinConsoleBackend : public WaitingBackend {
 public:
  // Takes over the console of standard input and output; throws NotATerminal
  // when either is no console, std::runtime_error when the console cannot
  // take virtual-terminal output (before Windows 10).
  explicit WinConsoleBackend(const TerminalOptions& options);
  ~WinConsoleBackend() override;
  WinConsoleBackend(const WinConsoleBackend&) = delete;
  WinConsoleBackend& operator=(const WinConsoleBackend&) = delete;

  void Leave(const Screen* final_screen) override;

  void Present(const Screen& screen) override;
  void SetCursorVisible(bool on) override;

  // Whether frames go out as escape sequences (else as character cells).
  bool VirtualTerminal() const { return !cells_; }
  bool WideAmbiguous() const override { return renderer_.WideAmbiguous(); }

 private:
  // Waits until `deadline` (ms on the steady clock; -1: no limit) or until
  // input comes, and handles what came.
  void Pump(int64_t deadline) override;
  void HandleKey(uint16_t vk, bool down, char16_t ch, int repeat);
  void TypeUtf16(char16_t ch);
  bool MeasureWide();
  void ReadSize();
  bool TooSmall() const { return rows_ < kLines || cols_ < kCols; }
  void Send(const std::string& bytes);
  // The character-cell way: the rows that changed in one write, the cursor.
  void PresentCells(const Screen& screen);
  // Blanks the whole buffer and forgets what it shows.
  void Clear();
  void ShowText(const std::string& utf8);

  Renderer renderer_;
  std::array<bool, 4> down_{};
  char16_t high_surrogate_ = 0;
  bool resized_ = false;
  int rows_ = kLines, cols_ = kCols;
  bool full_redraw_ = true;
  bool in_present_ = false;
  const Screen* screen_ = nullptr;
  uint64_t shown_version_ = 0;
  std::string out_;
  bool cells_ = false;
  bool cursor_visible_ = true;
  int cursor_shown_ = -1;                 // cells: 1 shown, 0 hidden, -1 unknown
  std::vector<uint32_t> shown_cells_;     // cells: what the buffer shows (empty: unknown)
  int top_ = 0, left_ = 0;                // cells: buffer place of the grid's top-left
};

}  // namespace con

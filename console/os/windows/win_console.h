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
#include <string_view>
#include <vector>

#include "console/term/keyparser.h"
#include "console/os/platform.h"
#include "console/term/renderer.h"
#include "console/term/play_backend.h"

namespace con {

// The console as the escape-sequence branch uses it, behind one seam: what
// it writes and the window's size. Windows 10 and 11 take that branch; wine's
// console never does (it gets character cells), so a test plays this
// console to run the branch's logic there.
class VtConsole {
 public:
  virtual ~VtConsole() = default;
  // Bytes for the game's screen buffer: a frame, the too-small message.
  virtual void Write(std::string_view bytes) = 0;
  // Sequences for the player's own screen once the game is over: its last screen.
  virtual void WritePlayer(std::string_view bytes) = 0;
  // The window's size in cells.
  virtual void Size(int& cols, int& rows) = 0;
  // Waits up to `ms` (-1: for ever) for the window to change size; true when it did.
  virtual bool WaitResized(int ms) = 0;
};

class WinConsoleBackend : public WaitingBackend {
 public:
  // Takes over the console of standard input and output; throws NotATerminal
  // when either is no console, std::runtime_error when the console cannot
  // take virtual-terminal output (before Windows 10).
  explicit WinConsoleBackend(const TerminalOptions& options);
  // The escape-sequence branch on `vt` alone, with no console and no input
  // (a typed key never comes): its logic, for a test.
  explicit WinConsoleBackend(VtConsole& vt, bool wide_ambiguous = false);
  ~WinConsoleBackend() override;
  WinConsoleBackend(const WinConsoleBackend&) = delete;
  WinConsoleBackend& operator=(const WinConsoleBackend&) = delete;

  void Leave(const Screen* final_screen) override;

  void SetCursorVisible(bool on) override;

  // Whether frames go out as escape sequences (else as character cells).
  bool VirtualTerminal() const { return !cells_; }

 private:
  // Waits until `deadline` (ms on the steady clock; -1: no limit) or until
  // input comes, and handles what came.
  void Pump(int64_t deadline) override;
  void Send(const std::string& bytes) override;
  void ShowTooSmall(const std::string& message) override { ShowText(message); }
  void ForgetShown() override {
    if (cells_) Clear();
  }
  bool CursorPending() const override {
    return cells_ ? cursor_shown_ != (cursor_visible_ ? 1 : 0) : renderer_.CursorPending();
  }
  void Draw(const Screen& screen) override;
  void HandleKey(uint16_t vk, bool down, char16_t ch, int repeat);
  void TypeUtf16(char16_t ch);
  bool MeasureWide();
  void ReadSize();
  // The character-cell way: the rows that changed in one write, the cursor.
  void PresentCells(const Screen& screen);
  // Blanks the whole buffer and forgets what it shows.
  void Clear();
  void ShowText(const std::string& utf8);

  VtConsole* vt_ = nullptr;  // the seam in place of the console, or null
  bool vt_open_ = false;      // on vt_: not left yet
  std::array<bool, 4> down_{};
  char16_t high_surrogate_ = 0;
  bool resized_ = false;
  bool cells_ = false;
  bool cursor_visible_ = true;
  int cursor_shown_ = -1;                 // cells: 1 shown, 0 hidden, -1 unknown
  std::vector<uint32_t> shown_cells_;     // cells: what the buffer shows (empty: unknown)
  int top_ = 0, left_ = 0;                // cells: buffer place of the grid's top-left
};

}  // namespace con

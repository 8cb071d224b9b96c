// The backend for real play in a Linux terminal: raw mode on the alternate
// screen, the grid centred, changed cells presented at every wait, arrow keys
// held by the keyboard protocol or inferred from autorepeat, and the terminal
// restored exactly on every way out (normal end, signals, crashes).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/keyparser.h"
#include "console/platform.h"
#include "console/renderer.h"
#include "console/waiting.h"

namespace con {

// Standard input or output is not a terminal.
struct NotATerminal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The terminal went away (a hang-up with SIGHUP ignored, as under nohup):
// thrown from every wait, so the run ends wherever it stands. Nothing is
// written to the terminal from then on.
struct HungUp : std::runtime_error {
  HungUp() : std::runtime_error("the terminal hung up") {}
};

// Called by every signal that ends the game (Ctrl+C, a hang-up, kill), once
// the terminal is given back and before the process ends: it must be
// async-signal-safe. On Windows, by Ctrl+C and the console control handler
// (Ctrl+Break, a closed window, logoff, shutdown; on a thread of its own),
// before the console is given back. Null (the default) calls nothing.
void SetLastWords(void (*last_words)());

struct TerminalOptions {
  // How wide the terminal draws East Asian Ambiguous glyphs: measured at
  // start-up, or forced.
  enum class Ambiguous { Measure, Narrow, Wide } ambiguous = Ambiguous::Measure;
  // Longest wait for the terminal's answers to the start-up queries.
  int query_timeout_ms = 500;
};

class TerminalBackend : public WaitingBackend {
 public:
  // Takes over the terminal on standard input and output; throws
  // NotATerminal when either is something else.
  explicit TerminalBackend(TerminalOptions options = {});
  // Restores the terminal if Leave has not.
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Gives the terminal back as it was found; with `final_screen`, then prints
  // that screen (text and colours) on the normal screen.
  void Leave(const Screen* final_screen) override;

  bool WideAmbiguous() const override { return renderer_.WideAmbiguous(); }
  bool KeyboardProtocol() const { return holds_.ReleaseEvents(); }

  void Present(const Screen& screen) override;
  void SetCursorVisible(bool on) override { renderer_.SetCursorVisible(on); }

 private:
  // Waits until `deadline` (ms on the steady clock; -1: no limit) or until
  // input or a signal arrives, and handles what came. Throws HungUp once the
  // terminal has gone.
  void Pump(int64_t deadline) override;
  void Handle(const KeyEvent& e);
  void Detect(TerminalOptions::Ambiguous ambiguous, int timeout_ms);
  void ReadSize();
  bool TooSmall() const { return rows_ < kLines || cols_ < kCols; }
  void Send(const std::string& bytes);

  Renderer renderer_;
  KeyParser parser_;
  std::vector<KeyEvent> events_;
  bool eof_ = false;  // the terminal hung up: every wait throws HungUp
  int rows_ = kLines, cols_ = kCols;
  bool full_redraw_ = true;
  bool in_present_ = false;
  const Screen* screen_ = nullptr;  // the screen last presented, for redraws while waiting
  uint64_t shown_version_ = 0;
  // Start-up query answers.
  int cpr_row_ = 0, cpr_col_ = 0;
  bool flags_reply_ = false, da_reply_ = false;
  std::string out_;
};

}  // namespace con

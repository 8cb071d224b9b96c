// The backend for real play in a Linux terminal: raw mode on the alternate
// screen, the grid centred, changed cells presented at every wait, arrow keys
// held by the keyboard protocol or inferred from autorepeat, and the terminal
// restored exactly on every way out (normal end, signals, crashes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/term/keyparser.h"
#include "console/os/platform.h"
#include "console/term/renderer.h"
#include "console/term/play_backend.h"

namespace con {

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

  bool KeyboardProtocol() const { return holds_.ReleaseEvents(); }

 private:
  // Waits until `deadline` (ms on the steady clock; -1: no limit) or until
  // input or a signal arrives, and handles what came. Throws HungUp once the
  // terminal has gone.
  void Pump(int64_t deadline) override;
  void Send(const std::string& bytes) override;
  // A resize that came since the last wait is read before the frame is drawn.
  void BeforePresent() override;
  void Handle(const KeyEvent& e);
  void Detect(TerminalOptions::Ambiguous ambiguous, int timeout_ms);
  void ReadSize();

  KeyParser parser_;
  std::vector<KeyEvent> events_;
  bool eof_ = false;  // the terminal hung up: every wait throws HungUp
  // Start-up query answers.
  int cpr_row_ = 0, cpr_col_ = 0;
  bool flags_reply_ = false, da_reply_ = false;
  // The terminal's suspend key (Ctrl+Z), read as a byte; -1: none.
  int suspend_key_ = -1;
};

}  // namespace con

// The terminal's modes and the signals around them on a POSIX system: raw
// mode and the alternate screen entered, the terminal restored exactly on
// every way out (a normal end, a signal that ends the game, a fault, a
// stop and a resume), all of it async-signal-safe so that a handler can do
// it. The terminal backend (terminal.cpp) plays on top of this.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>

namespace con::posix {

// Everything the signal handlers touch: fixed data and flags, so that they
// only need async-signal-safe calls (write, tcsetattr, sigaction, raise, kill).
struct SignalShared {
  volatile sig_atomic_t active = 0;    // the terminal is in game mode
  volatile sig_atomic_t protocol = 0;  // keyboard protocol flags pushed
  volatile sig_atomic_t focus = 0;     // focus reports switched on
  volatile sig_atomic_t resized = 0;   // SIGWINCH came
  volatile sig_atomic_t redraw = 0;    // the terminal lost what it showed (resume)
  volatile sig_atomic_t in_fatal = 0;
  volatile sig_atomic_t resumes = 0;  // counts returns from a stop
  volatile sig_atomic_t gone = 0;     // the terminal hung up: nothing more to write
  volatile sig_atomic_t raising = 0;  // the signal being handled was raised by the game
  int in_fd = STDIN_FILENO, out_fd = STDOUT_FILENO;
  struct termios saved {
  }, raw{};
};
extern SignalShared g;

inline constexpr char kFocusOn[] = "\x1b[?1004h";
// Keyboard protocol flags 31: disambiguate (1), report event types (2),
// alternate keys (4), every key as an escape code (8) and the text it types
// (16). With flags 3 alone kitty 0.26 sends the plain bytes of Enter, Tab
// and Backspace on release as well as on press, so one press would be typed
// twice; as codes with their event type, releases are told apart.
inline constexpr char kPushFlags[] = "\x1b[>31u";

// The signal mask the game started with, and the one of the wait for input:
// SIGWINCH and SIGCONT are taken only inside that wait (which they end at
// once). Held back everywhere else, neither can slip in between the look at
// their flags and the start of the wait, and leave it sleeping; and the wait
// needs no second descriptor to be woken by.
extern sigset_t g_mask_before, g_wait_mask;

// Writes all of `p`, waiting while the terminal is full.
void WriteAll(int fd, const char* p, size_t n);
// Raw mode and the alternate screen, at start and after a resume.
void EnterTerminal();
// The leave sequence and the saved modes; bounded in time. `ask`: drain
// what the terminal still sends up to the answer to an attributes query,
// which only a game that alone holds the terminal may ask.
void RestoreTerminal(bool ask);
// Ctrl+Z read as a key: the terminal given back whole, then the game's job
// stopped; returns once it goes on, the terminal taken again.
void SuspendJob();
// Raises a signal that ends the game, from the game's own flow (Ctrl+C or
// Ctrl+\ read as a key).
void RaiseEnd(int sig);
// The handlers of every signal that ends, stops, resumes or resizes the game.
void InstallHandlers();
void RemoveHandlers();
// The asynchronous signals with handlers.
sigset_t HandledSignals();

}  // namespace con::posix

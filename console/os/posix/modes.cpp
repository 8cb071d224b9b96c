// Raw mode, the alternate screen and the signal handlers that give the
// terminal back on every way out.
#include "console/os/posix/modes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>

#include "console/os/platform.h"

namespace con::posix {

SignalShared g;
sigset_t g_mask_before, g_wait_mask;


// CAN first: it ends any escape sequence that a signal cut in half.
constexpr char kLeaveStart[] = "\x18\x1b[?2026l";
constexpr char kPopFlags[] = "\x1b[<u";
constexpr char kFocusOff[] = "\x1b[?1004l";
constexpr char kLeaveEnd[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
// Primary device attributes: the answer comes after everything the terminal
// sent before it read this.
constexpr char kAskAttributes[] = "\x1b[c";
// Longest wait for that answer when the terminal is given back.
constexpr int kDrainMs = 300;

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pfd = {fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

template <size_t N>
void WriteLit(const char (&s)[N]) {
  WriteAll(g.out_fd, s, N - 1);
}

// The restore gives up writing after this long: a terminal that has stopped
// reading (a stalled connection, a stopped emulator) must not hold a signal's
// exit for ever. A reading terminal takes these few bytes at once.
constexpr int64_t kRestoreBudgetMs = 500;

// Async-signal-safe milliseconds on the monotonic clock.
int64_t MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Async-signal-safe: writes all of `p` unless `deadline` passes first (the
// descriptor is non-blocking meanwhile). False when it gave up.
bool WriteBefore(int fd, const char* p, size_t n, int64_t deadline) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return false;
      int64_t left = deadline - MonotonicMs();
      if (left <= 0) return false;
      struct pollfd pfd = {fd, POLLOUT, 0};
      poll(&pfd, 1, static_cast<int>(left));
      continue;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Appends a literal to a fixed buffer (no allocation: used by handlers).
struct LeaveBytes {
  char bytes[64];
  size_t size = 0;
  template <size_t N>
  void Add(const char (&s)[N]) {
    static_assert(N - 1 <= sizeof bytes);
    if (size + N - 1 > sizeof bytes) return;
    memcpy(bytes + size, s, N - 1);
    size += N - 1;
  }
};

// Async-signal-safe: reads and drops input until the answer to the device
// attributes query (CSI ? ... c) has come, or `ms` have passed. Keys the
// terminal encoded before it saw the leave sequence (a release still in
// flight) end up here rather than in the shell.
void DrainUntilAttributes(int ms) {
  struct timespec start {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  int state = 0;  // 0 anywhere, 1 after ESC, 2 after ESC [, 3 inside CSI ?
  for (;;) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= ms) return;
    struct pollfd pfd = {g.in_fd, POLLIN, 0};
    int n = poll(&pfd, 1, static_cast<int>(ms - spent));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !(pfd.revents & POLLIN)) return;
    char buf[256];
    ssize_t r = read(g.in_fd, buf, sizeof buf);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) return;
    for (ssize_t i = 0; i < r; ++i) {
      const unsigned char b = static_cast<unsigned char>(buf[i]);
      if (b == 0x1b) {
        state = 1;
      } else if (state == 1) {
        state = b == '[' ? 2 : 0;
      } else if (state == 2) {
        state = b == '?' ? 3 : 0;
      } else if (state == 3) {
        if (b == 'c') return;
        if (!((b >= '0' && b <= '9') || b == ';')) state = 0;
      }
    }
  }
}

// Async-signal-safe: the terminal is no longer ours to read or set: the
// shell that started the game's job has taken it back (a parent in the same
// job stopped or died of the same signal first).
bool InBackground() { return tcgetpgrp(g.in_fd) != getpgrp(); }

// Async-signal-safe: the leave sequence in reverse order of entering, then
// the saved terminal modes. With `ask`, what the terminal still sends (key
// releases in flight) is drained up to the answer to a last attributes
// query; TCSAFLUSH drops whatever else is unread. Bounded in time: when the
// terminal takes no more output, the bytes it did not take are dropped and
// the modes are set at once.
void RestoreTerminal(bool ask) {
  if (!g.active) return;
  g.active = 0;
  if (g.gone) {
    // Nobody is there to read the leave bytes or answer the query; the modes
    // are put back in case the device lives on for someone else.
    tcsetattr(g.in_fd, TCSANOW, &g.saved);
    return;
  }
  LeaveBytes leave;
  leave.Add(kLeaveStart);
  if (g.protocol) leave.Add(kPopFlags);
  if (g.focus) leave.Add(kFocusOff);
  leave.Add(kLeaveEnd);
  if (ask) leave.Add(kAskAttributes);
  // Non-blocking only for these bytes: the descriptor is shared with the shell.
  const int flags = fcntl(g.out_fd, F_GETFL);
  const bool made_nonblocking =
      flags >= 0 && !(flags & O_NONBLOCK) && fcntl(g.out_fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const bool written =
      WriteBefore(g.out_fd, leave.bytes, leave.size, MonotonicMs() + kRestoreBudgetMs);
  if (made_nonblocking) fcntl(g.out_fd, F_SETFL, flags);
  if (!ask && InBackground()) {
    // The shell reads the terminal now and has put its own modes back;
    // setting them from here would stop the game (SIGTTOU) halfway.
    return;
  }
  if (written) {
    if (ask) DrainUntilAttributes(kDrainMs);
    tcsetattr(g.in_fd, TCSAFLUSH, &g.saved);
  } else {
    // A flush that waits for the output to drain could wait for ever.
    tcflush(g.out_fd, TCOFLUSH);
    tcsetattr(g.in_fd, TCSANOW, &g.saved);
    tcflush(g.in_fd, TCIFLUSH);
  }
}

// Async-signal-safe: raw mode and the alternate screen (at start and after a
// resume). Active first, so that a signal arriving halfway still restores.
// TCSANOW keeps what was typed before the switch: it is the player's input.
void EnterTerminal() {
  g.active = 1;
  tcsetattr(g.in_fd, TCSANOW, &g.raw);
  WriteLit(kEnter);
  if (g.focus) WriteLit(kFocusOn);
  if (g.protocol) WriteLit(kPushFlags);
}

// Every signal whose default action ends the process, apart from the faults
// below and the real-time signals (whose numbers are known only at run time).
constexpr int kEndSignals[] = {
    SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Signals that may come from a fault of the program itself: the restore is
// guarded against a second fault inside it.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kOtherHandled[] = {SIGTSTP, SIGCONT, SIGWINCH};

// What each signal did before the handlers were installed, restored when
// they are removed.
struct sigaction g_previous[NSIG];
bool g_replaced[NSIG];
// Blocked while a handler runs, so that a second signal cannot cut a restore.
sigset_t g_handler_mask;

template <typename F>
void ForEachEndSignal(F f) {
  for (int sig : kEndSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_mask = g_handler_mask;
  sa.sa_flags = 0;
  sigaction(sig, &sa, nullptr);
}

// Installs `handler` unless the signal was ignored when the game started
// (nohup's SIGHUP, a parent's ignored SIGPIPE): ignored, it stays ignored.
void Install(int sig, void (*handler)(int)) {
  if (sigaction(sig, nullptr, &g_previous[sig]) != 0 || g_previous[sig].sa_handler == SIG_IGN)
    return;
  g_replaced[sig] = true;
  SetHandler(sig, handler);
}

// Async-signal-safe: ends the process as `sig` would by default, now. Other
// signals stay blocked (the handler's mask), so the status tells this one.
void DieOf(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // delivered here
}

void (*volatile g_last_words)() = nullptr;

// The line an end by signal leaves on standard error (SetEndLine).
char g_end_line[1024];
volatile size_t g_end_line_size = 0;

// Async-signal-safe: the run's end, then the end line, once the terminal is
// back.
void EndWords() {
  if (g_last_words) g_last_words();
  const size_t n = g_end_line_size;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (n > 0) WriteAll(STDERR_FILENO, g_end_line, n);
}

// Restores, then dies of the same signal so the exit status tells it. The
// attributes query is asked only for a signal the game raised itself (a key
// read as Ctrl+C): one from outside, the terminal's own Ctrl+C above all, may
// have reached the game's parents too, and the shell may read the answer.
void OnEndSignal(int sig) {
  RestoreTerminal(g.raising);
  EndWords();
  DieOf(sig);
}

// The run's end too: it was prepared at the last sleep or key, before the
// fault, and it is written from where the file stood then. A second fault
// on the way (the run's own data damaged) dies at once.
void OnFatalSignal(int sig) {
  if (!g.in_fatal) {
    g.in_fatal = 1;
    RestoreTerminal(false);
    EndWords();
  }
  DieOf(sig);
}

// Async-signal-safe: after a stop the terminal may show anything; the main
// flow redraws everything and drops the rest of a frame the stop cut.
void MarkResumed() {
  g.resumes = g.resumes + 1;
  g.redraw = 1;
  g.resized = 1;
}

void OnSuspend(int);

// Async-signal-safe, with SIGTSTP blocked: stops the game's whole job, as
// the terminal's Ctrl+Z would (a `sh -c` or make that started the game
// stops with it, so that the shell takes the terminal back), and returns
// once it goes on.
void StopJob() {
  SetHandler(SIGTSTP, SIG_DFL);
  kill(0, SIGTSTP);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  SetHandler(SIGTSTP, OnSuspend);
}

// A stop from outside (kill -TSTP): nothing is asked of the terminal, whose
// answer could come after the shell has taken it back.
void OnSuspend(int) {
  int saved_errno = errno;
  bool was_active = g.active;
  RestoreTerminal(false);
  StopJob();
  if (was_active) EnterTerminal();
  MarkResumed();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  // Stopped by other means than Ctrl+Z: the shell may have reset the modes.
  if (g.active) tcsetattr(g.in_fd, TCSANOW, &g.raw);
  MarkResumed();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g.resized = 1;
  errno = saved_errno;
}

void SuspendJob() {
  if (!g_replaced[SIGTSTP]) return;  // ignored by whoever started the game
  // The game's job leads its session (the terminal's own program, as in a
  // tmux pane of its own): no shell would take the terminal back or go on
  // with the job, and the system stops no such job anyway: the terminal is
  // not given back for nothing.
  if (getpgrp() == getsid(0)) return;
  sigset_t set = HandledSignals(), old;
  sigprocmask(SIG_BLOCK, &set, &old);
  const bool was_active = g.active;
  // Nothing else of the job has stopped yet: the answer to the attributes
  // query comes to the game, before anyone else reads the terminal.
  RestoreTerminal(true);
  StopJob();
  if (was_active) EnterTerminal();
  MarkResumed();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RaiseEnd(int sig) {
  g.raising = 1;
  raise(sig);
  g.raising = 0;
}

std::terminate_handler g_previous_terminate = nullptr;

void OnTerminate() {
  RestoreTerminal(true);
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// The asynchronous signals with handlers: blocked while a handler runs, and
// while the main flow restores.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndSignal([&](int sig) { sigaddset(&set, sig); });
  for (int sig : kOtherHandled) sigaddset(&set, sig);
  return set;
}

void InstallHandlers() {
  g_handler_mask = HandledSignals();
  ForEachEndSignal([](int sig) { Install(sig, OnEndSignal); });
  for (int sig : kFatalSignals) Install(sig, OnFatalSignal);
  Install(SIGTSTP, OnSuspend);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  g_previous_terminate = std::set_terminate(OnTerminate);
}

void RemoveHandlers() {
  auto restore = [](int sig) {
    if (g_replaced[sig]) sigaction(sig, &g_previous[sig], nullptr);
    g_replaced[sig] = false;
  };
  ForEachEndSignal(restore);
  for (int sig : kFatalSignals) restore(sig);
  for (int sig : kOtherHandled) restore(sig);
  std::set_terminate(g_previous_terminate);
}

}  // namespace con::posix

namespace con {
void SetLastWords(void (*last_words)()) { posix::g_last_words = last_words; }

void SetEndLine(std::string_view line) {
  using posix::g_end_line;
  // Emptied first: a signal meanwhile writes nothing rather than half a line.
  posix::g_end_line_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t n = std::min(line.size(), sizeof g_end_line);
  std::memcpy(g_end_line, line.data(), n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  posix::g_end_line_size = n;
}
}  // namespace con

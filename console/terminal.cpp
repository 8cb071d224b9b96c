#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>

namespace con {

namespace {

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
  int in_fd = STDIN_FILENO, out_fd = STDOUT_FILENO;
  struct termios saved {
  }, raw{};
};
SignalShared g;

// CAN first: it ends any escape sequence that a signal cut in half.
constexpr char kLeaveStart[] = "\x18\x1b[?2026l";
constexpr char kPopFlags[] = "\x1b[<u";
constexpr char kFocusOff[] = "\x1b[?1004l";
constexpr char kLeaveEnd[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
constexpr char kFocusOn[] = "\x1b[?1004h";
// Keyboard protocol flags 31: disambiguate (1), report event types (2),
// alternate keys (4), every key as an escape code (8) and the text it types
// (16). With flags 3 alone kitty 0.26 sends the plain bytes of Enter, Tab
// and Backspace on release as well as on press, so one press would be typed
// twice; as codes with their event type, releases are told apart.
constexpr char kPushFlags[] = "\x1b[>31u";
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

// Async-signal-safe: the leave sequence in reverse order of entering, then
// the saved terminal modes. What the terminal still sends (key releases in
// flight) is drained up to the answer to a last attributes query, and
// TCSAFLUSH drops whatever else is unread. Bounded in time: when the terminal
// takes no more output, the bytes it did not take are dropped and the modes
// are set at once.
void RestoreTerminal() {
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
  leave.Add(kAskAttributes);
  // Non-blocking only for these bytes: the descriptor is shared with the shell.
  const int flags = fcntl(g.out_fd, F_GETFL);
  const bool made_nonblocking =
      flags >= 0 && !(flags & O_NONBLOCK) && fcntl(g.out_fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const bool written =
      WriteBefore(g.out_fd, leave.bytes, leave.size, MonotonicMs() + kRestoreBudgetMs);
  if (made_nonblocking) fcntl(g.out_fd, F_SETFL, flags);
  if (written) {
    DrainUntilAttributes(kDrainMs);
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
// The signal mask the game started with, and the one of the wait for input:
// SIGWINCH and SIGCONT are taken only inside that wait (which they end at
// once). Held back everywhere else, neither can slip in between the look at
// their flags and the start of the wait, and leave it sleeping; and the wait
// needs no second descriptor to be woken by.
sigset_t g_mask_before, g_wait_mask;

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

// Restores, then dies of the same signal so the exit status tells it.
void OnEndSignal(int sig) {
  RestoreTerminal();
  if (g_last_words) g_last_words();
  DieOf(sig);
}

void OnFatalSignal(int sig) {
  if (!g.in_fatal) {
    g.in_fatal = 1;
    RestoreTerminal();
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

void OnSuspend(int) {
  int saved_errno = errno;
  bool was_active = g.active;
  RestoreTerminal();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  kill(getpid(), SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  SetHandler(SIGTSTP, OnSuspend);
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

std::terminate_handler g_previous_terminate = nullptr;

void OnTerminate() {
  RestoreTerminal();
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

}  // namespace

TerminalBackend::TerminalBackend(TerminalOptions options) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw NotATerminal("standard input and output must be a terminal");
  if (tcgetattr(STDIN_FILENO, &g.saved) != 0) throw NotATerminal("cannot read the terminal modes");
  g.in_fd = STDIN_FILENO;
  g.out_fd = STDOUT_FILENO;
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, SIGWINCH);
  sigaddset(&wake, SIGCONT);
  sigprocmask(SIG_BLOCK, &wake, &g_mask_before);
  g_wait_mask = g_mask_before;
  sigdelset(&g_wait_mask, SIGWINCH);
  sigdelset(&g_wait_mask, SIGCONT);
  g.raw = g.saved;
  // Raw input, but ISIG stays: Ctrl+C, Ctrl+Z and Ctrl+\ keep raising signals.
  g.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  g.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  // Output as sent: no frame has a line feed to translate, and the terminal
  // driver need not look at every byte of every frame.
  g.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g.raw.c_cc[VMIN] = 1;
  g.raw.c_cc[VTIME] = 0;
  g.protocol = 0;
  g.focus = 0;
  g.in_fatal = 0;
  g.gone = 0;
  InstallHandlers();
  EnterTerminal();
  ReadSize();
  Detect(options.ambiguous, options.query_timeout_ms);
  renderer_.SetCursorVisible(true);  // until the game hides it
}

TerminalBackend::~TerminalBackend() { Leave(nullptr); }

void TerminalBackend::Leave(const Screen* final_screen) {
  if (!g.active) return;
  // A signal landing between the start of the restore and the removal of the
  // handlers would find the terminal marked as given back while it is not:
  // it waits until both are done and then meets the default action.
  sigset_t set = HandledSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  RestoreTerminal();
  RemoveHandlers();
  sigprocmask(SIG_SETMASK, &g_mask_before, nullptr);
  if (final_screen) {
    std::string out;
    renderer_.Dump(*final_screen, out);
    WriteAll(g.out_fd, out.data(), out.size());
  }
}

void TerminalBackend::Send(const std::string& bytes) {
  if (g.gone) return;
  // A stop in the middle of a write would leave the rest of the frame (half
  // an escape sequence, say) to be shown as text after the resume: the rest
  // is dropped instead, and the resume redraws everything anyway.
  const sig_atomic_t resumes = g.resumes;
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0 && g.resumes == resumes) {
    ssize_t w = write(g.out_fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pfd = {g.out_fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void TerminalBackend::Detect(TerminalOptions::Ambiguous ambiguous, int timeout_ms) {
  std::string q;
  if (ambiguous == TerminalOptions::Ambiguous::Measure) {
    // Row 2, not row 1: a report "CSI 1;2R" would read the same as Shift+F3.
    q += "\x1b[2;1H\xe2\x97\x8f\x1b[6n";  // "●", then where did the cursor end up?
  }
  q += "\x1b[?u\x1b[c";  // keyboard protocol flags, then device attributes as a sentinel
  Send(q);
  int64_t deadline = NowMs() + timeout_ms;
  try {
    while (!da_reply_ && NowMs() < deadline) Pump(deadline);
  } catch (const HungUp&) {
    // Gone already: the game's first wait ends the run, once this backend
    // is whole and its destructor can put the modes back.
  }
  bool wide = ambiguous == TerminalOptions::Ambiguous::Wide ||
              (ambiguous == TerminalOptions::Ambiguous::Measure && cpr_row_ == 2 && cpr_col_ == 3);
  renderer_.SetWideAmbiguous(wide);
  std::string setup = "\x1b[2J";
  if (flags_reply_) {
    setup += kPushFlags;
    g.protocol = 1;
    holds_.SetReleaseEvents(true);
  }
  setup += kFocusOn;
  g.focus = 1;
  Send(setup);
  full_redraw_ = true;
}

void TerminalBackend::ReadSize() {
  struct winsize ws {};
  if (ioctl(g.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  } else {
    rows_ = kLines;
    cols_ = kCols;
  }
}

void SetLastWords(void (*last_words)()) { g_last_words = last_words; }

void TerminalBackend::Handle(const KeyEvent& e) {
  using T = KeyEvent::Type;
  switch (e.type) {
    case T::ArrowPress:
      holds_.Press(e.key, e.time_ms);
      ++arrow_presses_;
      break;
    case T::ArrowRepeat:
      holds_.Repeat(e.key, e.time_ms);
      break;
    case T::ArrowRelease:
      holds_.Release(e.key, e.time_ms);
      break;
    case T::Typed:
      typed_.push_back(e.code);
      break;
    case T::Interrupt:
      raise(SIGINT);
      break;
    case T::Suspend:
      raise(SIGTSTP);
      break;
    case T::Quit:
      raise(SIGQUIT);
      break;
    case T::FocusIn:
      break;
    case T::FocusOut:
      holds_.ReleaseAll();
      break;
    case T::CursorReport:
      cpr_row_ = e.row;
      cpr_col_ = e.col;
      break;
    case T::KeyboardFlags:
      flags_reply_ = true;
      break;
    case T::DeviceAttributes:
      da_reply_ = true;
      break;
  }
}

void TerminalBackend::Pump(int64_t deadline) {
  // Without this a hang-up with SIGHUP ignored would leave the game playing
  // to nobody for ever.
  if (eof_) throw HungUp();
  int64_t now = NowMs();
  int timeout = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - now));
  if (parser_.Pending())
    timeout = timeout < 0 ? static_cast<int>(KeyParser::kEscWaitMs)
                          : std::min<int>(timeout, KeyParser::kEscWaitMs);
  if (g.resized || g.redraw) timeout = 0;
  struct pollfd fd = {g.in_fd, POLLIN, 0};
  struct timespec wait {};
  wait.tv_sec = timeout / 1000;
  wait.tv_nsec = timeout % 1000 * 1000000L;
  // A resize or a resume ends the wait (EINTR) through its handler.
  int n = ppoll(&fd, 1, timeout < 0 ? nullptr : &wait, &g_wait_mask);
  now = now_ms_ = NowMs();
  events_.clear();
  if (n > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    ssize_t r = read(g.in_fd, buf, sizeof buf);
    if (r > 0)
      parser_.Feed(std::string_view(buf, static_cast<size_t>(r)), now, events_);
    else if (r == 0 || (errno != EINTR && errno != EAGAIN))
      eof_ = true;  // the terminal hung up (raw mode reads no end of file otherwise)
  }
  if (eof_) {
    g.gone = 1;
    throw HungUp();
  }
  parser_.Expire(now, events_);
  for (const KeyEvent& e : events_) Handle(e);

  if (g.resized) {
    g.resized = 0;
    ReadSize();
    full_redraw_ = true;
  }
  if (g.redraw) {
    g.redraw = 0;
    full_redraw_ = true;
    renderer_.ForgetCursor();  // entering again hid it
  }
  // A redraw that cannot wait for the game's next present (it may be waiting
  // for a key): show the last screen again now.
  if (full_redraw_ && screen_ && !in_present_) Present(*screen_);
}

void TerminalBackend::Present(const Screen& screen) {
  screen_ = &screen;
  if (in_present_) return;
  in_present_ = true;
  if (g.resized) Pump(0);
  while (TooSmall()) {
    // The game stands still inside this wait until the terminal is large enough.
    std::string msg = TooSmallText(cols_, rows_);
    Send("\x1b[0m\x1b[2J\x1b[H" + msg);
    full_redraw_ = false;
    while (!full_redraw_) Pump(-1);
  }
  if (full_redraw_) {
    renderer_.SetOrigin((rows_ - kLines) / 2, (cols_ - kCols) / 2);
    full_redraw_ = false;
  } else if (screen.Version() == shown_version_ && !renderer_.CursorPending()) {
    in_present_ = false;
    return;
  }
  shown_version_ = screen.Version();
  out_.clear();
  renderer_.Frame(screen, out_);
  if (!out_.empty()) Send(out_);  // one write per frame
  in_present_ = false;
}

}  // namespace con

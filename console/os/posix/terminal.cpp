#include "console/os/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/os/posix/modes.h"

namespace con {

using namespace posix;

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
  // The suspend key is read as a key, not turned into a signal by the
  // terminal: that signal would stop a parent in the same job (`sh -c`,
  // make) at once, and the shell would take the terminal back while the
  // game is still giving it back. Read, the terminal is given back whole
  // first, and then the job is stopped (SuspendJob).
  if ((g.saved.c_lflag & ISIG) && g.saved.c_cc[VSUSP] != _POSIX_VDISABLE) {
    suspend_key_ = static_cast<unsigned char>(g.saved.c_cc[VSUSP]);
    g.raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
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
  RestoreTerminal(true);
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
      if (e.code == suspend_key_)
        SuspendJob();
      else
        typed_.push_back(e.code);
      break;
    case T::Interrupt:
      RaiseEnd(SIGINT);
      break;
    case T::Suspend:
      SuspendJob();
      break;
    case T::Quit:
      RaiseEnd(SIGQUIT);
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
  RedrawIfDue();
}

void TerminalBackend::BeforePresent() {
  if (g.resized) Pump(0);
}

}  // namespace con

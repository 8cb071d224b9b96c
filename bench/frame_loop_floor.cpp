// The least a frame loop in a terminal can cost: each frame one wait on the
// terminal (55 ms, the first wave's frame time) and one write of 220 bytes,
// nothing else. cpu_while_playing.sh runs it beside the game to tell the
// game's own cost from what the machine charges for those two calls.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main() {
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  char frame[220];
  std::memset(frame, 'x', sizeof frame);
  std::memcpy(frame, "\x1b[H", 3);
  char in[64];
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    timespec wait{0, 55'000'000};
    if (ppoll(&p, 1, &wait, nullptr) > 0 && read(STDIN_FILENO, in, sizeof in) <= 0) return 0;
    if (write(STDOUT_FILENO, frame, sizeof frame) < 0) return 1;
  }
}

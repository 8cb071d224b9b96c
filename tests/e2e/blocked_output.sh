# A terminal that has stopped reading: the game's output blocks, and a signal
# still ends the game within a bounded time, with the terminal modes put back
# (no pseudo-terminal reader at all, so no tmux here).
set -u
BIN=$(readlink -f "$1")
source "$(dirname "$0")/scratch.bash"
make_scratch
PYTHONPATH="$(dirname "$0")" python3 - "$BIN" <<'PY'
import os, signal, sys, termios, time
from ptygame import Game, fail

BIN = sys.argv[1]

def syscall_of(pid):
    try:
        with open(f"/proc/{pid}/syscall") as f:
            return f.read().split()[0]
    except OSError:
        return ""

def run(state):
    game = Game(BIN, ["--seed", "3"])
    pid, master = game.pid, game.master
    os.close(game.slave)
    # Nobody answers the start-up queries: the game waits 500 ms for them,
    # then asks for the code.
    game.read_text("请输入密码", f"{state}: the code prompt")
    if state == "playing":
        os.write(master, b"hold on 3\r")
        game.read_text("血量", f"{state}: the status lines")
    # Fill the terminal's output queue: from now on, nothing the game writes
    # is taken.
    terminal = os.readlink(f"/proc/{pid}/fd/0")
    writer = os.open(terminal, os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
    try:
        while True:
            os.write(writer, b"x" * 4096)
    except BlockingIOError:
        pass
    if state == "playing":
        # The next frame blocks in write (system call 1).
        deadline = time.monotonic() + 30
        while syscall_of(pid) != "1":
            if time.monotonic() > deadline:
                fail(f"{state}: the game's output never blocked")
            time.sleep(0.05)
    os.kill(pid, signal.SIGTERM)
    start = time.monotonic()
    # The restore gives up writing after half a second; 15 s leaves a busy
    # machine room and still tells a game that hangs.
    status = game.wait_end(f"{state}: SIGTERM with a blocked terminal", limit=15)
    took = time.monotonic() - start
    if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGTERM:
        fail(f"{state}: did not end by SIGTERM: status {status:#x}")
    after = termios.tcgetattr(writer)
    # Line editing and echo, as a new terminal has them, are back.
    if after[3] & (termios.ICANON | termios.ECHO) != termios.ICANON | termios.ECHO:
        fail(f"{state}: the terminal stays raw: lflag {after[3]:#x}")
    for fd in (writer, master):
        os.close(fd)
    print(f"{state}: ended {took:.2f} s after SIGTERM")

for state in ("prompt", "playing"):
    run(state)
print("PASS")
PY

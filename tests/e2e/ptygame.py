"""The game on a bare pseudo-terminal, for the end-to-end scripts that need
what tmux hides: the bytes the game sends, answers to its queries, a terminal
that stops reading or goes away. Every wait has a limit and says what it
waited for."""
import fcntl, os, select, signal, struct, sys, tempfile, termios, time


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


class Game:
    """The game started on a new pseudo-terminal of 80x40 that is its
    controlling terminal. `stderr`: a file descriptor for its standard error
    (default: the terminal); `ignore_hup`: SIGHUP ignored, as under nohup."""

    def __init__(self, binary, args, stderr=None, ignore_hup=False):
        # The game keeps its runs and reads its codes below HOME and the XDG
        # folders: the calling script points them into its scratch folder
        # (scratch.bash), never at a player's own.
        scratch = tempfile.gettempdir() + "/"
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"):
            if not os.environ.get(name, "").startswith(scratch):
                fail(f"{name} is not in a scratch folder (source scratch.bash and make_scratch first)")
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 80, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        self.out = bytearray()
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(stderr if fd == 2 and stderr is not None else self.slave, fd)
            os.close(self.master)
            if ignore_hup:
                signal.signal(signal.SIGHUP, signal.SIG_IGN)  # kept across exec
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
            os.execv(binary, [binary] + list(args))

    def read_until(self, pred, what, limit=30):
        """Reads the game's output until pred(out) holds, for at most LIMIT s."""
        deadline = time.monotonic() + limit
        while not pred(self.out):
            left = deadline - time.monotonic()
            if left <= 0:
                self.kill()
                fail(f"{what}: not seen within {limit} s; last bytes: {bytes(self.out[-300:])!r}")
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                try:
                    self.out.extend(os.read(self.master, 65536))
                except OSError:
                    return

    def read_text(self, text, what, limit=30):
        self.read_until(lambda out: text.encode() in out, what, limit)

    def wait_end(self, what, limit=30):
        """The game's wait status once it has ended, within LIMIT s."""
        deadline = time.monotonic() + limit
        while True:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return status
            if time.monotonic() > deadline:
                self.kill()
                fail(f"{what}: the game was still running after {limit} s")
            time.sleep(0.02)

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass

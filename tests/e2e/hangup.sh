# The terminal goes away while SIGHUP is ignored (nohup, or a shell that
# ignores it): at the prompt, in play and in the pause, the game ends with
# status 1, silently, instead of playing on to nobody.
set -u
exec python3 - "$1" <<'PY'
import os, select, signal, sys, tempfile, termios, fcntl, struct, time

binary = sys.argv[1]

def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)

def run(state):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 80, 0, 0))
    err = tempfile.TemporaryFile()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        os.dup2(slave, 0)
        os.dup2(slave, 1)
        os.dup2(err.fileno(), 2)
        os.close(master)
        signal.signal(signal.SIGHUP, signal.SIG_IGN)  # inherited as ignored
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        os.execv(binary, [binary, "--seed", "2", "--narrow"])
    os.close(slave)
    out = bytearray()

    def read_until(text, limit=30):
        deadline = time.monotonic() + limit
        while text.encode() not in out:
            left = deadline - time.monotonic()
            if left <= 0:
                os.kill(pid, signal.SIGKILL)
                fail(f"{state}: no {text!r} on the terminal within {limit} s; last bytes: {bytes(out[-300:])!r}")
            r, _, _ = select.select([master], [], [], left)
            if r:
                out.extend(os.read(master, 65536))

    read_until("请输入密码:")
    if state != "prompt":
        os.write(master, b"hold on 3\r")
        read_until("血量")
    if state == "paused":
        os.write(master, b" ")
        read_until("请按任意键继续")
    os.close(master)  # the terminal is gone
    start = time.monotonic()
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() - start > 20:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            fail(f"{state}: the game was still running 20 s after its terminal went away")
        time.sleep(0.05)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
        fail(f"{state}: ended with status {status:#x}, not exit status 1")
    err.seek(0)
    said = err.read()
    if said:
        fail(f"{state}: wrote to standard error: {said!r}")
    print(f"{state}: ended {time.monotonic() - start:.2f} s after the hang-up")

for state in ("prompt", "playing", "paused"):
    run(state)
print("PASS")
PY

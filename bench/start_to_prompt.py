#!/usr/bin/env python3
"""Time from exec to the access-code prompt: the game against a C++ program
built the same way that only prints the prompt, side by side in one run.

Each program starts on a fresh pseudo-terminal (80x40) that answers the
game's start-up questions at once, as a terminal emulator would: where the
cursor stands, and the device attributes. The clock runs from just before
the spawn until the prompt's bytes have arrived. Runs alternate between the
two programs so that both see the same load.

Usage: start_to_prompt.py GAME HELLO [runs]
"""
import fcntl
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = "请输入密码:".encode()
TIMEOUT_S = 10.0


# The questions the game asks at start, with a terminal's answers.
ANSWERS = [
    (b"\x1b[6n", b"\x1b[2;2R"),  # where is the cursor: a one-column "●", a narrow terminal
    (b"\x1b[c", b"\x1b[?62;22c"),  # device attributes
]


def time_one(argv):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 80, 0, 0))
    start = time.perf_counter_ns()
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True, close_fds=True)
    os.close(slave)
    seen = b""
    answered = set()
    deadline = time.monotonic() + TIMEOUT_S
    elapsed = None
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.5)
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            if PROMPT in seen:
                elapsed = time.perf_counter_ns() - start
                rss = resident_kib(proc.pid)
                break
            for question, reply in ANSWERS:
                if question in seen and question not in answered:
                    os.write(master, reply)
                    answered.add(question)
    finally:
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        os.close(master)
    if elapsed is None:
        sys.exit(f"start_to_prompt: no prompt from {argv[0]}; it sent {seen[-300:]!r}")
    return elapsed / 1e6, rss


def resident_kib(pid):
    """Memory the process has touched (VmRSS), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    game, hello = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    with tempfile.TemporaryDirectory() as tmp:
        # Its own codes file: a player's codes must not decide what is read.
        codes = os.path.join(tmp, "codes")
        with open(codes, "w") as f:
            f.write('normal = "hold on 3"\n')
        programs = {"game": [game, "--codes", codes], "hello": [hello]}
        times = {name: [] for name in programs}
        rss = {}
        for name, argv in programs.items():  # one unmeasured start each: disk caches
            time_one(argv)
        for _ in range(runs):
            for name, argv in programs.items():
                ms, rss[name] = time_one(argv)
                times[name].append(ms)
    for name, t in times.items():
        print(f"{name:5s}: min {min(t):6.2f} ms, median {statistics.median(t):6.2f} ms "
              f"({runs} runs), resident at the prompt {rss[name]} KiB")
    g, h = times["game"], times["hello"]
    print(f"game - hello: min {min(g) - min(h):+.2f} ms, "
          f"median {statistics.median(g) - statistics.median(h):+.2f} ms")


if __name__ == "__main__":
    main()

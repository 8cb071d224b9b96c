# The start-up queries answered the way a terminal with the keyboard protocol
# answers them (played here on a pseudo-terminal): the protocol is switched
# on, Ctrl+C arriving as a key sequence ends the game by SIGINT, and the
# protocol is switched off, what the terminal still sends is drained up to
# the answer to a device-attributes query, and the modes are restored on the
# way out. The width answer decides how box and arrow glyphs are drawn.
set -u
source "$(dirname "$0")/scratch.bash"
make_scratch
PYTHONPATH="$(dirname "$0")" python3 - "$1" <<'PY'
import os, select, signal, sys, termios
from ptygame import Game, fail

binary = sys.argv[1]

def play(width_reply):
    game = Game(binary, ["--seed", "1"])
    master, slave, pid, out, before = game.master, game.slave, game.pid, game.out, game.modes_before
    read_until = lambda pred, what: game.read_until(lambda _: pred(), what)

    read_until(lambda: b"\x1b[c" in out, "the start-up queries")
    if b"\x1b[6n" not in out or b"\x1b[?u" not in out:
        fail("no width or keyboard-protocol query")
    os.write(master, width_reply + b"\x1b[?0u\x1b[?62;22c")
    read_until(lambda: b"\x1b[>31u" in out, "the keyboard protocol flags")
    read_until(lambda: "请输入密码:".encode() in out, "the prompt")
    # Every key as a code with its event type: releases are no keys, one
    # Backspace takes back one character; the code goes in as typed.
    os.write(master, b"hold on 3\x1b[120u\x1b[120;1:3u\x1b[127u\x1b[127;1:3u"
                     b"\x1b[13u\x1b[13;1:3u")
    read_until(lambda: "血量".encode() in out, "the status lines")
    mark = len(out)
    os.write(master, b"\x1b[99;5u")  # Ctrl+C with the protocol on
    read_until(lambda: b"\x1b[c" in out[mark:], "the device attributes query on the way out")
    os.write(master, b"\x1b[99;5:3u\x1b[?62;22c")  # a late release, then the answer
    status = game.wait_end("Ctrl+C as a key sequence")
    try:
        while True:
            r, _, _ = select.select([master], [], [], 0.2)
            if not r:
                break
            out.extend(os.read(master, 65536))
    except OSError:
        pass
    if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT):
        fail("Ctrl+C as a key sequence did not end the game by SIGINT (status %d)" % status)
    tail = bytes(out[mark:])
    pop, leave = tail.find(b"\x1b[<u"), tail.find(b"\x1b[?1049l")
    if pop < 0 or leave < 0 or pop > leave:
        fail("keyboard protocol not popped before leaving the alternate screen: " + repr(tail[-80:]))
    if tail.find(b"\x1b[c") < leave:
        fail("device attributes not asked after leaving: " + repr(tail[-80:]))
    if b"\x1b[?25h" not in tail:
        fail("cursor not shown again")
    if termios.tcgetattr(master) != before:
        fail("terminal modes differ after the end")
    os.close(master)
    os.close(slave)
    return bytes(out)

narrow = play(b"\x1b[2;2R")
if "↑ /↓".encode() not in narrow:
    fail("narrow terminal: an arrow glyph is not followed by its blank")
wide = play(b"\x1b[2;3R")
if "↑/↓".encode() not in wide or "↑ /".encode() in wide:
    fail("wide terminal: arrow glyphs drawn with a blank after them")
print("PASS")
PY

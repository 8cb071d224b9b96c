"""Reads a kitty window's screen through its remote-control socket.

kitty_screen.py SOCKET text            the screen's text
kitty_screen.py SOCKET runner LEFT     the runner's body: rows above the
                                       ground line and columns from home
kitty_screen.py SOCKET watch LEFT SEC  the same, one line per look, for SEC s
kitty_screen.py SOCKET left            the column where a whole 60-column
                                       ground line starts, or -1

Speaks the remote-control protocol on the socket directly: one look takes a
few milliseconds, where a `kitty @ get-text` process takes most of a second.
"""
import json
import socket
import sys
import time
import unicodedata


def get_text(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    msg = {"cmd": "get-text", "version": [0, 26, 5], "payload": {"extent": "screen"}}
    s.sendall(b"\x1bP@kitty-cmd" + json.dumps(msg).encode() + b"\x1b\\")
    data = b""
    while not data.endswith(b"\x1b\\"):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    s.close()
    reply = json.loads(data[len(b"\x1bP@kitty-cmd"):-2])
    return reply.get("data", "")


def width(c):
    return 2 if unicodedata.east_asian_width(c) in "WF" else 1


def runner(text, left):
    """'rows cols' of the runner's body, or 'none' without a ground line.

    The body ("━") is the one glyph no monster of an ordinary wave uses; at
    rest it is 2 rows above the ground line, 2 or 3 columns left of home."""
    lines = text.split("\n")
    ground = next((r for r, l in enumerate(lines) if "=" * 40 in l), -1)
    if ground < 0:
        return "none"
    home = left + 12  # column-cell 6
    # Drift reaches ~13 columns right of home.
    for r in range(max(0, ground - 12), ground):
        col = 0
        for c in lines[r]:
            if c == "\u2501" and home - 6 <= col <= home + 16:
                return f"{ground - r} {col - home}"
            col += width(c)
    return "nobody"


def main():
    path, what = sys.argv[1], sys.argv[2]
    if what == "text":
        sys.stdout.write(get_text(path))
    elif what == "left":
        line = next((l for l in get_text(path).split("\n") if "=" * 60 in l), None)
        print(-1 if line is None else sum(width(c) for c in line[: line.index("=" * 60)]))
    elif what == "runner":
        print(runner(get_text(path), int(sys.argv[3])))
    elif what == "watch":
        end = time.time() + float(sys.argv[4])
        while time.time() < end:
            print(runner(get_text(path), int(sys.argv[3])), flush=True)
            time.sleep(0.01)


main()

"""Reads a kitty window's screen through its remote-control socket.

kitty_screen.py SOCKET text            the screen's text
kitty_screen.py SOCKET runner          the runner's body: rows above the
                                       ground line and columns from home
                                       (runner_place.py says how)
kitty_screen.py SOCKET watch SEC       the same, one line per look, for SEC s

Speaks the remote-control protocol on the socket directly: one look takes a
few milliseconds, where a `kitty @ get-text` process takes most of a second.
"""
import json
import socket
import sys
import time

from runner_place import place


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


def main():
    path, what = sys.argv[1], sys.argv[2]
    if what == "text":
        sys.stdout.write(get_text(path))
    elif what == "runner":
        print(place(get_text(path)))
    elif what == "watch":
        end = time.time() + float(sys.argv[3])
        while time.time() < end:
            print(place(get_text(path)), flush=True)
            time.sleep(0.01)

main()

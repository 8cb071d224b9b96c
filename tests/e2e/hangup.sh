# The terminal goes away while SIGHUP is ignored (nohup, or a shell that
# ignores it): at the prompt, in play and in the pause, the game ends with
# status 1, silently, instead of playing on to nobody.
set -u
source "$(dirname "$0")/scratch.bash"
make_scratch
PYTHONPATH="$(dirname "$0")" python3 - "$1" <<'PY'
import os, sys, tempfile, time
from ptygame import Game, fail

binary = sys.argv[1]

def run(state):
    err = tempfile.TemporaryFile()
    game = Game(binary, ["--seed", "2", "--narrow"], stderr=err.fileno(), ignore_hup=True)
    os.close(game.slave)
    game.read_text("请输入密码:", f"{state}: the code prompt")
    if state != "prompt":
        os.write(game.master, b"hold on 3\r")
        game.read_text("血量", f"{state}: the status lines")
    if state == "paused":
        os.write(game.master, b" ")
        game.read_text("请按任意键继续", f"{state}: the pause")
    os.close(game.master)  # the terminal is gone
    start = time.monotonic()
    status = game.wait_end(f"{state}: after the hang-up")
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

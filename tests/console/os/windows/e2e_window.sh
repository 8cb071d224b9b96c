# flipside.exe in wine's own console window on a virtual X server, driven by
# real key events from xdotool (a Unix terminal has no key releases to give,
# so holds are checked here):
#   - → held for 2 s moves the runner right; its release brings it home
#   - one ↑ tap is one jump
#   - no cell holds a zero-width space (which the window draws as a box)
#   - Ctrl+C, a key here, ends the game and its run is kept as quit (the
#     Linux build's --verify replays it)
# The window is read through console_peek.exe, attached to the game's console.
# Without Xvfb, xdotool or wine the test is skipped, or fails when CI=true.
set -u
EXE=$(readlink -f "$1")
PEEK=$(readlink -f "$2")
LINUX=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../../e2e/wait.bash"
source "$HERE/../../../e2e/xserver.bash"
source "$HERE/../../../e2e/scratch.bash"
need_tools "the wine window test" Xvfb xdotool wine wineconsole python3

WORK=$(mktemp -d)
scratch_home "$WORK"
# A prefix of its own: ending its wine at the end ends nothing else.
export WINEPREFIX=$(cd "$HERE/../../../.." && pwd)/build/wine/window
export WINEDEBUG=-all
XVFB_PID=""
cleanup() {
  wineserver -k 2>/dev/null  # the game, its console and wine's services
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb
# The prefix is made once, by the wrapper.
"$HERE/wine_run.sh" cmd /c exit >/dev/null 2>&1

look() { wine "$PEEK" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  echo "--- window:"
  look
  exit 1
}
# RUNNER over a look on standard input: "HEIGHT COLUMN" of the runner's body
# "━━" (rows above the ground line, display column; wide glyphs count two),
# or "- -" when there is no ground line.
RUNNER='
import sys, unicodedata
def col(line, i): return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line[:i])
def runner(lines):
    # The ground line, whatever orbs lie on it.
    counts = [l.count("=") for l in lines]
    if not counts or max(counts) < 20: return "- -"
    ground = counts.index(max(counts))
    for r in range(ground - 1, max(ground - 12, 0), -1):
        i = lines[r].find("━━")
        if 0 <= i and col(lines[r], i) < 45: return f"{ground - r} {col(lines[r], i)}"
    return "- -"
looks = sys.stdin.read().split("@@ ")
for block in looks[1:] if len(looks) > 1 else looks:
    print(runner(block.split("\n")[1:] if len(looks) > 1 else block.split("\n")))
'
runner() { look | python3 -c "$RUNNER"; }

# The runs go to the scratch folder, named as a Windows path (wine's drive
# Z: is /): wine sets LOCALAPPDATA itself, from its prefix.
XDG_STATE_HOME="Z:${WORK//\//\\}\\state" wineconsole "$EXE" --seed 5 >"$WORK/wineconsole.log" 2>&1 &
GAME=$!
wait_for 60 eval 'look | grep -q "请输入密码:"' || fail "no access-code prompt in wine's window"
WID=$(xdotool search --name 'flipside.exe' | head -1)
[ -n "$WID" ] || fail "no window named flipside.exe"
xdotool windowfocus --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID"
xdotool type --delay 40 "Elk Rope at Sun"
xdotool key Return
wait_for 30 eval '[ "$(runner | cut -d" " -f1)" = 2 ]' || fail "the game did not start (runner: $(runner))"
HOME_COL=$(runner | cut -d' ' -f2)
# The window draws every cell: the second cell of a two-column glyph is
# blank, not a zero-width space (drawn as a box).
zwsp=$(wine "$PEEK" zwsp 2>/dev/null | tr -d '\r')
[ "$zwsp" = 0 ] || fail "$zwsp cells of the window hold a zero-width space"

# --- → held for 2 s: the runner drifts right; released, it comes home.
xdotool keydown Right
wine "$PEEK" 2 2>/dev/null | python3 -c "$RUNNER" >"$WORK/drift"
xdotool keyup Right
max=$(awk '$2 ~ /^[0-9]+$/ && $2 > m { m = $2 } END { print m + 0 }' "$WORK/drift")
((max >= HOME_COL + 4)) || fail "→ held for 2 s did not move the runner (home $HOME_COL, furthest $max)"
at_home() { [ "$(runner)" = "2 $HOME_COL" ]; }
wait_for 10 at_home || fail "the runner did not come home after → was released ($(runner))"

# --- One ↑ tap: one jump. Watch for 3 s; the body leaves its row 2 above
# the ground once and lands again.
wine "$PEEK" 3 >"$WORK/looks" 2>/dev/null &
watch=$!
wait_for 10 test -s "$WORK/looks"  # the watch has begun
# A real tap: the key stays down a little, as a finger keeps it.
xdotool keydown Up
sleep 0.05
xdotool keyup Up
wait $watch
python3 -c "$RUNNER" <"$WORK/looks" | awk '$1 ~ /^[0-9]+$/ { print ($1 > 2 ? "up" : "down") }' | uniq >"$WORK/jump"
jumps=$(grep -c '^up$' "$WORK/jump")
[ "$jumps" = 1 ] || fail "one ↑ tap gave $jumps jumps ($(tr '\n' ' ' <"$WORK/jump"))"

# --- Ctrl+C: the game ends, its run kept as quit.
xdotool key ctrl+c
wait_for 30 eval '! kill -0 $GAME 2>/dev/null' || fail "Ctrl+C did not end the game"
kept=("$WORK"/state/flipside/runs/*.run)
[ "${#kept[@]}" = 1 ] && [[ ${kept[0]} == *-immortal-quit.run ]] ||
  fail "Ctrl+C did not leave one *-immortal-quit.run: $(ls -lR "$WORK/state" 2>&1)"
if [ -x "$LINUX" ]; then
  out=$("$LINUX" --verify "${kept[0]}" 2>&1) || fail "the Linux build's --verify: $out"
  [[ $out == "immortal seed 5: reached wave 1 of 8, lost (quit), "* ]] || fail "--verify says: $out"
  echo "note: $(stat -c %s "${kept[0]}") bytes; $out"
else
  [ "${CI:-}" = true ] && fail "no Linux build to verify the run with ($LINUX)"
  echo "note: no Linux build at '$LINUX': the run is not verified"
fi
echo PASS

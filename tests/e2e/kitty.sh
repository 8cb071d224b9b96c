# The real binary in a real kitty (the keyboard protocol with press, repeat
# and release events) on a virtual X server, driven by real key events from
# xdotool and read back through kitty's remote control.
#   - a code typed with a typo and one Backspace starts the game
#   - → held for 2 s moves the runner right; its release brings it home
#   - one ↑ tap is one jump
#   - Ctrl+C leaves a clean shell line (no stray bytes) and the modes as before
# Without kitty, Xvfb or xdotool the test is skipped, or fails when CI=true.
set -u
BIN=$(readlink -f "$1")
source "$(dirname "$0")/wait.bash"
source "$(dirname "$0")/xserver.bash"
source "$(dirname "$0")/scratch.bash"
need_tools "the kitty end-to-end test" kitty Xvfb xdotool

WORK=$(mktemp -d)
scratch_home "$WORK"
XVFB_PID="" KITTY_PID=""
cleanup() {
  [ -n "$KITTY_PID" ] && kill "$KITTY_PID" 2>/dev/null && wait "$KITTY_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb

SOCK="unix:$WORK/kitty.sock"
# A shell with a known prompt and no history, in a window of 100x45 cells.
env -i PATH=/usr/bin:/bin $(scratch_env) DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 \
  XDG_RUNTIME_DIR="$WORK" KITTY_CONFIG_DIRECTORY="$WORK" LANG=C.UTF-8 \
  kitty --config NONE -o allow_remote_control=yes --listen-on "$SOCK" \
  -o font_family="Noto Sans Mono CJK SC" -o font_size=8 \
  -o initial_window_width=100c -o initial_window_height=45c -o remember_window_size=no \
  -o enable_audio_bell=no -o cursor_blink_interval=0 \
  env PS1='READY> ' HISTFILE=/dev/null bash --norc --noprofile -i >"$WORK/kitty.log" 2>&1 &
KITTY_PID=$!

kc() { kitty @ --to "$SOCK" "$@"; }
LOOK="$(dirname "$(readlink -f "$0")")/kitty_screen.py"
screen_text() { python3 "$LOOK" "$WORK/kitty.sock" text 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  [ -n "$WAITED" ] && echo "($WAITED)"
  echo "--- screen:"
  screen_text
  echo "--- kitty log:"
  tail -20 "$WORK/kitty.log"
  exit 1
}
has() { screen_text | grep -qF -- "$1"; }
wait_for 60 has "READY>" || fail "no shell prompt in kitty"

WIN=$(xdotool search --pid "$KITTY_PID" 2>/dev/null | tail -1)
[ -n "$WIN" ] || fail "no kitty window"
xdotool windowfocus --sync "$WIN" || fail "cannot focus the kitty window"

# Real key events: each key goes down, stays down a little, comes up.
tap() {
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
  sleep 0.05
}
type_keys() {
  local s=$1 i ch
  for ((i = 0; i < ${#s}; i++)); do
    ch=${s:i:1}
    [ "$ch" = " " ] && ch=space
    tap "$ch"
  done
}
shell() { kc send-text "$1"$'\r' >/dev/null; }

# Seed 13: no wind or thunder pickup reaches the runner in the whole first
# wave (77 s), so nothing carries it off or stops ↑ from jumping however late
# a busy machine gets to each step. (With seed 3 a wind pickup carried it 40
# columns right about 28 s in.)
shell "clear; stty -g > $WORK/before; $BIN --seed 13; echo EXIT=\$?"
wait_for 60 has "请输入密码:" || fail "no access-code prompt"

# --- A typo corrected with one Backspace: the code is right.
type_keys "hold on 1x"  # immortal: no monster ends the test
tap BackSpace
tap Return

# The runner's body: rows above the ground line and columns from its home
# (runner_place.py finds it in every frame the game can show). Every look
# is kept, so a failure shows what was seen on the way.
positions() { python3 "$LOOK" "$WORK/kitty.sock" runner | tee -a "$WORK/seen"; }
seen() { echo "looks so far (count, place): $(uniq -c "$WORK/seen" | tail -12 | tr -s ' \n' ' ')"; }
has_ground() { [ "$(positions)" != none ]; }
wait_for 60 has_ground || fail "the game did not start with the corrected code (no ground line); $(seen)"
at_home() { at_rest "$(positions)"; }
wait_for 60 at_home || fail "the game did not start with the corrected code (runner: $(positions)); $(seen)"
has "密码错误" && fail "the corrected code was refused"

# --- → held for 2 s: the runner drifts right; released, it comes home.
xdotool keydown Right
python3 "$LOOK" "$WORK/kitty.sock" watch 2 >"$WORK/drift"
xdotool keyup Right
max=$(awk '$2 ~ /^-?[0-9]+$/ && $2 > m { m = $2 } END { print m + 0 }' "$WORK/drift")
((max >= 4)) || fail "→ held for 2 s did not move the runner (furthest $max columns; looks: $(uniq -c "$WORK/drift" | tr -s ' \n' ' '))"
wait_for 30 at_home || fail "the runner did not come home after → was released ($(positions)); $(seen)"

# --- One ↑ tap: one jump. Watch for 8 s (the jump itself takes under one,
# the rest is room for a slow xdotool); the body leaves its row 2 above the
# ground once and lands again.
seq_file="$WORK/jump"
python3 "$LOOK" "$WORK/kitty.sock" watch 8 >"$WORK/looks" &
wait_for 30 test -s "$WORK/looks" || fail "the watch of the runner did not begin"
tap Up
wait $!
awk '$1 ~ /^[0-9]+$/ { print ($1 > 2 ? "up" : "down") }' "$WORK/looks" >"$seq_file"
jumps=$(uniq "$seq_file" | grep -c '^up$')
[ "$jumps" = 1 ] || fail "one ↑ tap gave $jumps jumps ($(uniq "$seq_file" | tr '\n' ' '); looks: $(uniq -c "$WORK/looks" | tr -s ' \n' ' '))"

# --- Ctrl+C: the game ends by SIGINT; the shell's line shows nothing stray.
# The key comes up at once, while the game is leaving: its release is the
# event that used to reach the shell.
xdotool keydown ctrl keydown c keyup c keyup ctrl
wait_for 30 has "READY>" || fail "Ctrl+C did not end the game"
sleep 1  # anything stray would have arrived by now
last=$(screen_text | grep -v '^\s*$' | tail -1)
[ "$last" = "READY>" ] || [ "$last" = "READY> " ] || fail "stray input after Ctrl+C: [$last]"
shell "echo FG=\$?; stty -g > $WORK/after"
wait_for 30 has "FG=130" || fail "Ctrl+C did not end the game with status 130"
screen_text | grep -qx 'READY> echo FG=\$?; stty -g > .*' || fail "the shell's line did not start clean"
wait_for 30 test -s "$WORK/after" || fail "no terminal modes after the end"
cmp -s "$WORK/before" "$WORK/after" || fail "terminal modes differ after Ctrl+C"
echo PASS

# Shared by the end-to-end scripts: a private tmux server with one 80x40
# window running an interactive shell, and helpers that poll the pane with a
# deadline instead of sleeping for fixed times.
set -u
BIN=$(readlink -f "$1")
source "$(dirname "${BASH_SOURCE[0]}")/scratch.bash"
WORK=$(mktemp -d)
scratch_home "$WORK"
# The server's socket lives in the scratch folder, so nothing is left behind.
SOCK="$WORK/tmux.sock"
COLS=${COLS:-80}
ROWS=${ROWS:-40}

tm() { tmux -S "$SOCK" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT

pane() { tm capture-pane -p -t flip; }

# CONTEXT, when set, says which case of a table failed.
fail() {
  echo "FAIL: ${CONTEXT:+$CONTEXT: }$*"
  [ -n "$WAITED" ] && echo "($WAITED)"
  echo "--- pane:"
  pane 2>/dev/null
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/wait.bash"

pane_has() { pane | grep -qF -- "$1"; }
pane_lacks() { ! pane | grep -qF -- "$1"; }
# The game's shell line has ended: "EXIT=" and its status. The command line
# typed to run it reads "echo EXIT=$?" until its own clear wipes it, so
# "EXIT=" alone can be seen before the game has even started.
game_ended() { pane | grep -q 'EXIT=[0-9]'; }

start_shell() {
  tm new-session -d -s flip -x "$COLS" -y "$ROWS" \
    "env -i PATH=/usr/bin:/bin $(scratch_env)HISTFILE=/dev/null TERM=screen LANG=C.UTF-8 PS1='READY> ' bash --norc --noprofile -i"
  wait_for 30 pane_has "READY>" || fail "no shell prompt"
}

# Runs the game from the shell; records the terminal modes before and after
# and the exit status.
launch_game() {
  tm send-keys -t flip "clear; stty -g > $WORK/before; $BIN $*; echo EXIT=\$?; stty -g > $WORK/after" Enter
}
run_game() {
  launch_game "$@"
  wait_for 30 pane_has "请输入密码:" || fail "no access-code prompt"
}

game_pid() {
  local shell
  shell=$(tm display -p -t flip '#{pane_pid}')
  ps -o pid= --ppid "$shell" | tr -d ' ' | head -1
}

# The game has ended with `status` and the terminal modes are as before.
expect_end() {
  local status=$1
  wait_for 30 game_ended || fail "the game did not end"
  pane_has "EXIT=$status" || fail "exit status is not $status"
  wait_for 30 test -s "$WORK/after" || fail "no terminal modes after the end"
  cmp -s "$WORK/before" "$WORK/after" || fail "terminal modes differ: $(cat "$WORK/before") / $(cat "$WORK/after")"
}

# Row numbers (0-based) of the pane lines that hold the 60-column ground line.
ground_row() { pane | grep -n -- "$(printf '=%.0s' $(seq 60))" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }

# Display column of the first occurrence of TEXT on pane row ROW, or -1
# (wide characters count two columns, as tmux draws them).
column_of() {
  pane | python3 -c '
import sys, unicodedata
row, text = int(sys.argv[1]), sys.argv[2]
lines = sys.stdin.read().split("\n")
line = lines[row] if 0 <= row < len(lines) else ""
i = line.find(text)
print(-1 if i < 0 else sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line[:i]))
' "$1" "$2"
}
has_ground() { [ -n "$(ground_row)" ]; }

# The runner's body on the pane: "ROWS COLS" (rows above the ground line,
# negative below it; columns from its home), in any posture (runner_place.py).
RUNNER_PLACE="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/runner_place.py"
runner_place() { python3 "$RUNNER_PLACE" "$@"; }
runner() { pane | runner_place; }

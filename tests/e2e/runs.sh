# A run is kept without asking: a short real run quit with Ctrl+C leaves its
# file, --verify judges it, --replay shows the same field it ended on, and
# --runs lists it.
source "$(dirname "$0")/lib.bash"
RUNS="$WORK/.local/state/flipside/runs"
start_shell
run_game --seed 11
tm send-keys -t flip "Pelican mist" Enter
wait_for 10 has_ground || fail "no ground line"
# A few moves, then a pause: the field stands still to be compared.
for key in Up Down Right Up; do
  tm send-keys -t flip $key
  sleep 0.3
done
tm send-keys -t flip Space
wait_for 5 pane_has "请按任意键继续" || fail "no pause prompt"
top=$(((ROWS - 37) / 2))
left=$(((COLS - 60) / 2))
# The grid's rows as text: trailing blanks dropped.
# (the command substitution drops the blank lines at the end).
field() { pane | sed -n "$((top + 1)),$((top + 36))p" | cut -c$((left + 1))- | sed 's/ *$//'; }
played=$(field)
lines=$(echo "$played" | wc -l)
# The shell drops the rest of its command line after a job dies of SIGINT:
# the status is asked for afterwards.
tm send-keys -t flip C-c
wait_for 10 pane_has "READY>" || fail "Ctrl+C did not end the game"
tm send-keys -t flip "echo INT=\$?" Enter
wait_for 10 pane_has "INT=130" || fail "Ctrl+C did not end the game with status 130"

file=$(ls "$RUNS"/*-normal-quit.run 2>/dev/null)
[ -n "$file" ] && [ "$(ls "$RUNS" | wc -l)" = 1 ] || fail "no single quit run kept: $(ls -la "$RUNS" 2>&1)"
out=$("$BIN" --verify "$file" 2>&1) || fail "--verify failed: $out"
case $out in "normal seed 11: reached wave 1 of 8, lost (quit), "*) ;; *) fail "--verify said: $out" ;; esac

tm send-keys -t flip "clear" Enter
wait_for 5 pane_lacks "EXIT=" || fail "the screen was not cleared"
launch_game --replay "$file"
wait_for 10 pane_has "REPLAY" || fail "no replay status line"
wait_for 30 game_ended || fail "the replay did not end"
pane_has "EXIT=0" || fail "the replay did not end with status 0"
pane_has "replay of normal seed 11: reached wave 1 of 8, lost (quit)" || fail "no replay result line"
# The last screen stays on the normal screen, from its top-left corner.
shown=$(pane | grep -n -F "请按任意键继续" | head -1 | cut -d: -f1)
[ -n "$shown" ] || fail "the replay's last screen is not left in view"
replayed=$(pane | sed -n "$((shown - 4)),$((shown - 5 + lines))p" | sed 's/ *$//')
[ "$played" = "$replayed" ] || fail "the replay ended on another field: $(diff <(echo "$played") <(echo "$replayed"))"

env -u XDG_STATE_HOME HOME="$WORK" "$BIN" --runs > "$WORK/runs.txt" 2>&1 || fail "--runs failed"
row=$(grep "^normal  *quit  *1/8 " "$WORK/runs.txt") || fail "--runs does not list it: $(cat "$WORK/runs.txt")"
tail -n +2 "$WORK/runs.txt" | awk 'length > 80 { exit 1 }' || fail "--runs does not fit 80 columns: $(cat "$WORK/runs.txt")"
[ "$(grep -c -F "$RUNS" "$WORK/runs.txt")" = 1 ] || fail "--runs does not name the folder once: $(cat "$WORK/runs.txt")"
# The row's last word names the run for --replay, from any folder.
name=${row##* }
[[ $(basename "$file") == "$name"-* ]] || fail "--runs names it '$name', its file is $(basename "$file")"
tm send-keys -t flip "clear; cd /; $BIN --replay $name --speed 64; echo EXIT=\$?" Enter
wait_for 30 game_ended || fail "the replay by its name did not end"
pane_has "replay of normal seed 11: reached wave 1 of 8, lost (quit)" || fail "--replay $name did not play it"
echo PASS

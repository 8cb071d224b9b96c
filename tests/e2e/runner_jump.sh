# The runner stands on the ground line at its home column; Up (sent without
# release events, as tmux does) lifts it for a moment and it lands again.
source "$(dirname "$0")/lib.bash"
start_shell
run_game --seed 3
tm send-keys -t flip "hold on 1" Enter  # immortal: no monster ends the test
wait_for 10 has_ground || fail "no ground line"
ground=$(ground_row)
left=$(((COLS - 60) / 2))
home=$((left + 12))  # column-cell 6
# The head "●" stands on the row three above the ground line (the runner's
# three rows end just above it), at the home column or one column left of it:
# at rest the runner sways between the two every third frame.
head_at_home() {
  local col
  col=$(column_of $((ground - 3)) "●")
  [ "$col" = "$home" ] || [ "$col" = $((home - 1)) ]
}
wait_for 10 head_at_home || fail "no runner at row $((ground - 3)), column $home"

# Highest row with a "●" near the home column in a captured pane.
head_row() {
  python3 -c '
import sys, unicodedata
lo, hi = int(sys.argv[1]), int(sys.argv[2])
for r, line in enumerate(open(sys.argv[3], encoding="utf-8").read().split("\n")):
    col = 0
    for c in line:
        if c == "●" and lo <= col <= hi:
            print(r); sys.exit()
        col += 2 if unicodedata.east_asian_width(c) in "WF" else 1
print(99)
' $((home - 6)) $((home + 4)) "$1"
}
# The jump lasts 13 frames (about 0.7 s): capture the pane as fast as tmux
# answers for a while and look at the captures afterwards, so a slow machine
# cannot miss it.
tm send-keys -t flip Up
n=0
deadline=$((SECONDS + 3))
while ((SECONDS < deadline)); do
  pane > "$WORK/cap$n"
  n=$((n + 1))
done
lifted=0
for ((k = 0; k < n; k++)); do
  if [ "$(head_row "$WORK/cap$k")" -lt $((ground - 3)) ]; then
    lifted=1
    break
  fi
done
((lifted)) || fail "Up did not lift the runner ($n captures)"
wait_for 10 head_at_home || fail "the runner did not land again"
kill -TERM "$(game_pid)"
expect_end 143
echo PASS

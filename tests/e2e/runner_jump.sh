# The runner stands on the ground line at its home column; Up (sent without
# release events, as tmux does) lifts it for a moment and it lands again.
source "$(dirname "$0")/lib.bash"
start_shell
run_game --seed 3
tm send-keys -t flip "hold on 3" Enter
wait_for 10 has_ground || fail "no ground line"
ground=$(ground_row)
left=$(((COLS - 60) / 2))
home=$((left + 12))  # column-cell 6
# The head "●" stands on the row three above the ground line (the runner's
# three rows end just above it).
head_at_home() { [ "$(column_of $((ground - 3)) "●")" = "$home" ]; }
wait_for 5 head_at_home || fail "no runner at row $((ground - 3)), column $home"

# Highest pane row with a "●" near the home column.
head_row() {
  pane | python3 -c '
import sys, unicodedata
lo, hi = int(sys.argv[1]), int(sys.argv[2])
for r, line in enumerate(sys.stdin.read().split("\n")):
    col = 0
    for c in line:
        if c == "●" and lo <= col <= hi:
            print(r); sys.exit()
        col += 2 if unicodedata.east_asian_width(c) in "WF" else 1
print(99)
' $((home - 6)) $((home + 4))
}
higher() { [ "$(head_row)" -lt $((ground - 3)) ]; }
tm send-keys -t flip Up
wait_for 3 higher || fail "Up did not lift the runner"
wait_for 5 head_at_home || fail "the runner did not land again"
kill -TERM "$(game_pid)"
expect_end 143
echo PASS

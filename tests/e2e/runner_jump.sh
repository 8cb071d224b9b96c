# The runner stands on the ground line at its home column; Up (sent without
# release events, as tmux does) lifts it for a moment and it lands again;
# Down flips it under the line and Up brings it back on top.
source "$(dirname "$0")/lib.bash"
start_shell
# Seed 13: no wind or thunder pickup reaches the runner in the first wave
# (either would carry it off or stop ↑ from jumping).
run_game --seed 13
tm send-keys -t flip "hold on 1" Enter  # immortal: no monster ends the test
wait_for 30 has_ground || fail "no ground line"
at_home() { at_rest "$(runner)"; }
wait_for 30 at_home || fail "no runner at rest at its home (runner: $(runner))"

# The jump lasts 13 frames (about 0.7 s): capture the pane as fast as tmux
# answers, 2 s at a time, and look at each batch of captures afterwards, so
# a slow machine cannot miss it; give up after 30 s.
tm send-keys -t flip Up
n=0 lifted=0
deadline=$((SECONDS + 30))
while ((!lifted && SECONDS < deadline)); do
  batch=$((SECONDS + 2))
  while ((SECONDS < batch)); do
    pane >"$WORK/cap$n"
    n=$((n + 1))
  done
  runner_place "$WORK"/cap* >"$WORK/places"
  awk '$1 ~ /^-?[0-9]+$/ && $1 > 2 { up = 1 } END { exit !up }' "$WORK/places" && lifted=1
done
((lifted)) || fail "Up did not lift the runner within 30 s ($n captures: $(uniq -c "$WORK/places" | tr -s ' \n' ' '))"
wait_for 30 at_home || fail "the runner did not land again (runner: $(runner))"

# Down: the body hangs 2 rows under the ground line; Up: back on top.
tm send-keys -t flip Down
under() { [ "$(runner)" = "-2 -2" ] || [ "$(runner)" = "-2 -3" ]; }
wait_for 30 under || fail "Down did not flip the runner under the line (runner: $(runner))"
tm send-keys -t flip Up
wait_for 30 at_home || fail "Up did not bring the runner back on top (runner: $(runner))"
kill -TERM "$(game_pid)"
expect_end 143
echo PASS

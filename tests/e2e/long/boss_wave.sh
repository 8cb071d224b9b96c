# The real binary reaches a boss wave: in the immortal mode with seed 6 the
# runner stays home through wave 0 (1400 frames, about 80 s) and wave 1 brings
# boss 2, whose sprite and hit-point bar show.
source "$(dirname "$0")/../lib.bash"
start_shell
run_game --seed 6
tm send-keys -t flip "Elk Rope at Sun" Enter
wait_for 30 has_ground || fail "no ground line"
wait_for 150 pane_has "怪物血量:" || fail "no boss bar"
wait_for 30 pane_has "JJJ" || fail "no boss sprite"
pane_has "◢" || fail "no boss feet"
kill -TERM "$(game_pid)"
expect_end 143
echo PASS

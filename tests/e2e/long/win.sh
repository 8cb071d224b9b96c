# A whole run won in real time: the immortal mode with seed 7 and a runner
# that stays home (about 320 s of play). The three talent offers are declined.
# The run ends with "YOU WIN !" left on the normal screen, exit status 0 and
# the terminal modes as before.
source "$(dirname "$0")/../lib.bash"
start_shell
run_game --seed 7
tm send-keys -t flip "Elk Rope at Sun" Enter
wait_for 30 has_ground || fail "no ground line"
offer_or_end() { pane_has "换否" || game_ended; }
offers=0
while :; do
  wait_for 400 offer_or_end || fail "neither a talent offer nor the end came"
  game_ended && break
  tm send-keys -t flip n
  offers=$((offers + 1))
  wait_for 30 pane_lacks "换否" || fail "the talent offer stayed after n"
done
[ "$offers" = 3 ] || fail "$offers talent offers, not 3"
expect_end 0
pane_has "YOU WIN !" || fail "the win is not left on the screen"
echo PASS

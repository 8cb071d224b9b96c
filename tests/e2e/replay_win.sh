# A whole winning run played back fast: a run recorded headless (the immortal
# mode, seed 3) replayed at 64 times its speed in the terminal ends on
# "YOU WIN !", which stays in view, with status 0. Should the rules change,
# the replay diverges from the file and says where.
source "$(dirname "$0")/lib.bash"
FILE=$(dirname "$(readlink -f "$0")")/data/immortal_win.run
start_shell
launch_game --replay "$FILE" --speed 64
wait_for 10 pane_has "REPLAY" || fail "no replay status line"
wait_for 110 game_ended || fail "the replay did not end within 110 s"
pane_has "EXIT=0" || fail "the replay did not reach the recorded win"
pane_has "YOU WIN !" || fail "the last screen does not show the win"
pane_has "replay of immortal seed 3: reached wave 8 of 8, won, 10218 frames, 0 deaths" ||
  fail "no result line"
echo PASS

# The demo in the terminal, as a newcomer starts it: at 64 times its speed
# it shows the field, a boss wave and "YOU WIN !", then one line on how to
# play, with status 0. Then, installed under a prefix (where the binary
# finds it in ../share/flipside), q stops it at once.
source "$(dirname "$0")/lib.bash"
start_shell
launch_game --demo --speed 64
wait_for 30 pane_has "DEMO x64" || fail "no demo status line"
wait_for 30 has_ground || fail "no field"
wait_for 60 pane_has "怪物血量" || fail "no boss wave"
wait_for 120 game_ended || fail "the demo did not end within 120 s"
pane_has "EXIT=0" || fail "the demo did not end with status 0"
pane_has "YOU WIN !" || fail "the last screen does not show the win"
pane_has "To play: flipside" || fail "no line on how to play"

PREFIX=$WORK/prefix
cmake --install "$(dirname "$BIN")" --prefix "$PREFIX" >/dev/null || fail "cmake --install"
BIN=$PREFIX/bin/flipside
launch_game --demo
wait_for 30 pane_has "DEMO x1" || fail "the installed game plays no demo"
tm send-keys -t flip q
wait_for 10 pane_has "EXIT=0" || fail "q did not stop the demo at once"
pane_has "stopped at frame" || fail "no word that the demo was stopped"
echo PASS

# Ctrl+C, Ctrl+Z and a terminal that is too small.
source "$(dirname "$0")/lib.bash"
COLS=50 ROWS=20
start_shell
launch_game
# Too small: one line names the size needed; enlarging the window goes on.
wait_for 30 pane_has "needs 60x37 (now 50x20)" || fail "no size message in 50x20"
tm resize-window -t flip -x 80 -y 40
wait_for 30 pane_has "请输入密码:" || fail "no redraw after the resize"

# Ctrl+Z: the shell comes back (the command list goes on with the status of
# a stopped job) with the terminal modes as before.
tm send-keys -t flip C-z
expect_end 148
# fg: the game is redrawn and waits for the code again.
tm send-keys -t flip "clear; fg" Enter
wait_for 30 pane_has "请输入密码:" || fail "no redraw after fg"
pane_lacks "READY>" || fail "the shell shows through the game"

# Ctrl+C while the game waits for the code: exit by SIGINT, status 130 (the
# shell drops the rest of a command list after a job dies of SIGINT, so the
# status is asked for afterwards).
tm send-keys -t flip C-c
wait_for 30 pane_has "READY>" || fail "Ctrl+C did not end the game"
tm send-keys -t flip "echo FG=\$?; stty -g > $WORK/after_fg" Enter
wait_for 30 pane_has "FG=130" || fail "Ctrl+C did not end the game with status 130"
wait_for 30 test -s "$WORK/after_fg" || fail "no terminal modes after the end"
cmp -s "$WORK/before" "$WORK/after_fg" || fail "terminal modes differ after Ctrl+C"
echo PASS

# A code that matches no mode: "密码错误", exit status 0, terminal restored,
# and the message stays visible on the normal screen.
source "$(dirname "$0")/lib.bash"
start_shell
run_game
tm send-keys -t flip "hold on 3 " Enter  # a trailing blank: no mode
expect_end 0
pane_has "密码错误" || fail "the message is not left on the screen"
echo PASS

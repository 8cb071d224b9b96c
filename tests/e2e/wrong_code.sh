# A code that matches no mode: "密码错误", exit status 0, terminal restored,
# and the message stays visible on the normal screen.
source "$(dirname "$0")/lib.bash"
start_shell
run_game
tm send-keys -t flip "hold on 3 " Enter  # a trailing blank: no mode
expect_end 0
pane_has "密码错误" || fail "the message is not left on the screen"
# Below it, once the terminal is the shell's again, one English line on
# standard error says where the codes are listed.
hint_below() {
  pane | awk '/密码错误/ { seen = 1 } seen && /not recognised.*flipside --help.*man flipside/ { found = 1 } END { exit !found }'
}
hint_below || fail "no English line about the code below the message"
[ "$(pane | grep -c 'not recognised')" = 1 ] || fail "the English line is not one line"

# The code typed ahead, while the shell is still starting the game: it is the
# player's input and must not be thrown away when the terminal goes raw.
tm send-keys -t flip "clear" Enter
wait_for 30 pane_lacks "EXIT=" || fail "the screen was not cleared"
rm -f "$WORK/after"
launch_game
tm send-keys -t flip "nope" Enter
expect_end 0
pane_has "密码错误" || fail "the code typed ahead was lost"
echo PASS

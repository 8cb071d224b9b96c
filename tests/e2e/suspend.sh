# Ctrl+Z in an interactive bash, over and over, with the game started by the
# shell itself and by a parent in the same job (`sh -c`): every time, the
# shell gets its prompt with nothing typed on it (no answer of the terminal's
# left for it to read), `fg` brings the game back, and after the last round
# Ctrl+C ends it with the terminal modes as before. A game that leads its
# session is not stopped.
# suspend.sh BINARY [ROUNDS]
source "$(dirname "$0")/lib.bash"
rounds=${2:-15}
start_shell

# The shell's prompt after the stop, nothing typed behind it; what came
# instead shows on the pane.
prompt_clean() {
  local last
  last=$(pane | grep -a 'READY>' | tail -1)
  [ "$last" = "READY>" ]
}

for parent in none sh; do
  rm -f "$WORK/before" "$WORK/after" "$WORK/after_int"
  tm send-keys -t flip "clear" Enter
  wait_for 30 pane_lacks "EXIT=" || fail "the screen was not cleared"
  if [ "$parent" = sh ]; then
    tm send-keys -t flip "clear; stty -g > $WORK/before; sh -c '\"\$0\" --seed 3; exit \$?' $BIN; echo EXIT=\$?; stty -g > $WORK/after" Enter
  else
    launch_game --seed 3
  fi
  wait_for 30 pane_has "请输入密码:" || fail "$parent: no access-code prompt"
  for ((round = 1; round <= rounds; round++)); do
    CONTEXT="parent $parent, round $round"
    tm send-keys -t flip C-z
    wait_for 30 pane_has "Stopped" || fail "Ctrl+Z did not stop the game"
    wait_for 30 pane_has "READY>" || fail "no shell prompt after Ctrl+Z"
    # The stop of a job run by itself ends the command list (status 148):
    # its modes were written; the list of a parent goes on only after it.
    prompt_clean || fail "something was typed for the shell"
    tm send-keys -t flip "clear; fg" Enter
    # A stray answer in front of fg would make it an unknown command.
    wait_for 30 pane_has "请输入密码:" || fail "fg did not bring the game back"
    pane_lacks "command not found" || fail "the shell read something else"
  done
  CONTEXT="parent $parent"
  tm send-keys -t flip C-c
  wait_for 30 pane_has "READY>" || fail "Ctrl+C did not end the game"
  tm send-keys -t flip "stty -g > $WORK/after_int" Enter
  wait_for 30 test -s "$WORK/after_int" || fail "no terminal modes after Ctrl+C"
  cmp -s "$WORK/before" "$WORK/after_int" ||
    fail "terminal modes differ after Ctrl+C: $(cat "$WORK/before") / $(cat "$WORK/after_int")"
done

# The game as a pane's own program leads its session: no shell could go on
# with it, so Ctrl+Z stops nothing (as the terminal's own Ctrl+Z would not),
# and the game plays on.
CONTEXT="the game as the pane's own program"
tm new-window -d -t flip -n own "env HOME=$WORK TERM=screen LANG=C.UTF-8 $BIN --seed 3"
own() { tm capture-pane -p -t flip:own | grep -qF -- "$1"; }
wait_for 30 own "请输入密码:" || fail "no access-code prompt"
tm send-keys -t flip:own C-z
tm send-keys -t flip:own "hold on 3" Enter
wait_for 30 own "$(printf '=%.0s' $(seq 60))" || fail "the game did not go on after Ctrl+Z"
echo PASS

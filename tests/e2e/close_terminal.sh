# Closing the terminal in the middle of a run, over and over: an interactive
# shell in a tmux pane starts the game, a code is typed, and the session is
# killed. The game sees the end of its input and the hang-up the shell
# passes on, in either order and close together; every time, exactly one
# file is left, named as quit, and --verify says so.
# close_terminal.sh BINARY [TRIES]
source "$(dirname "$0")/lib.bash"
tries=${2:-12}

for ((try = 1; try <= tries; try++)); do
  CONTEXT="try $try of $tries"
  state="$WORK/state$try"
  start_shell
  tm send-keys -t flip "XDG_STATE_HOME=$state $BIN --seed $try" Enter
  wait_for 30 pane_has "请输入密码:" || fail "no access-code prompt"
  tm send-keys -t flip "hold on 3" Enter
  wait_for 30 has_ground || fail "no ground line"
  pid=$(game_pid)
  [ -n "$pid" ] || fail "no game process"
  # Played for a moment: a few frames' sleeps, in one of which the end comes.
  sleep 0.$((try % 5))
  tm kill-session -t flip
  wait_for 30 bash -c "! kill -0 $pid 2>/dev/null" || fail "the game did not end after the terminal closed"
  names=$(ls "$state/flipside/runs" 2>&1)
  [ "$(echo "$names" | wc -l)" = 1 ] || fail "not one file: $names"
  case $names in *-normal-quit.run) ;; *) fail "not named as quit: $names" ;; esac
  out=$("$BIN" --verify "$state/flipside/runs/$names" 2>&1) || fail "--verify failed: $out"
  case $out in *"lost (quit)"*) ;; *) fail "--verify said: $out" ;; esac
done
echo PASS

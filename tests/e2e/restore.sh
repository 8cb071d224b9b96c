# Every signal whose default action ends the process, in each state the game
# waits in (the code prompt, play, the pause): the terminal comes back as it
# was (modes, normal screen, cursor shown), the exit status tells the signal,
# and a run begun is left in one file, ended as quit (the faults too).
# restore.sh BINARY [STATE...]: only these states (prompt, playing, paused).
source "$(dirname "$0")/lib.bash"
states=("${@:2}")
((${#states[@]})) || states=(prompt playing paused)
signals=(INT TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PIPE IO STKFLT PWR
  SEGV BUS FPE ILL ABRT TRAP SYS RTMIN RTMAX)
start_shell
# The game runs under a non-interactive shell: an interactive bash puts back
# its own terminal modes when a job dies of a signal, which would hide a
# missing restore, and drops the rest of the command line after a SIGINT.
launch_game() {
  tm send-keys -t flip "clear; XDG_STATE_HOME=$STATE bash -c 'stty -g > $WORK/before; \"\$0\" \"\$@\"; echo EXIT=\$?; stty -g > $WORK/after' $BIN $*" Enter
}
game_pid() {
  local shell inner
  shell=$(tm display -p -t flip '#{pane_pid}')
  inner=$(ps -o pid= --ppid "$shell" | tr -d ' ' | head -1)
  ps -o pid= --ppid "$inner" | tr -d ' ' | head -1
}
# Signals that dump core would leave core files behind.
tm send-keys -t flip "ulimit -c 0" Enter

# Brings a fresh game to STATE.
reach() {
  run_game --seed 5
  [ "$1" = prompt ] && return
  tm send-keys -t flip "hold on 3" Enter
  wait_for 30 has_ground || fail "$1: no ground line"
  [ "$1" = playing ] && return
  tm send-keys -t flip Space
  wait_for 30 pane_has "请按任意键继续" || fail "no pause prompt"
}

for state in "${states[@]}"; do
  for sig in "${signals[@]}"; do
    CONTEXT="SIG$sig at the $state"
    rm -f "$WORK/after"
    STATE="$WORK/state-$state-$sig"
    reach "$state"
    kill -"$sig" "$(game_pid)"
    expect_end $((128 + $(kill -l "$sig")))
    [ "$(tm display -p -t flip '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
    [ "$(tm display -p -t flip '#{cursor_flag}')" = 1 ] || fail "the cursor stays hidden"
    if [ "$state" != prompt ]; then
      names=$(ls "$STATE/flipside/runs" 2>&1)
      case $names in *-normal-quit.run) ;; *) fail "the run is not kept as quit: $names" ;; esac
      out=$("$BIN" --verify "$STATE/flipside/runs/$names" 2>&1) || fail "--verify: $out"
    fi
    tm send-keys -t flip "clear" Enter
  done
done
echo PASS

# A run that cannot be kept (a folder that cannot be made, a disk that takes
# no more: here a file size limit of 0 with SIGXFSZ ignored) costs one line
# on standard error however the game ends, shown on the normal screen once
# the terminal is back, and leaves no empty file behind.
source "$(dirname "$0")/lib.bash"
start_shell
# Signals that dump core would leave core files behind.
tm send-keys -t flip "ulimit -c 0" Enter

ends=(C-c TERM HUP SEGV)
for place in folder disk; do
  for end in "${ends[@]}"; do
    CONTEXT="$place, ended by $end"
    state="$WORK/state-$place-$end"
    mkdir -p "$state"
    if [ "$place" = folder ]; then
      env="XDG_STATE_HOME=/proc/x"
    else
      env="XDG_STATE_HOME=$state"
    fi
    tm send-keys -t flip "clear; bash -c 'trap \"\" XFSZ; [ $place = disk ] && ulimit -f 0; exec env $env \"\$0\" --seed 4' $BIN" Enter
    wait_for 30 pane_has "请输入密码:" || fail "no access-code prompt"
    tm send-keys -t flip "hold on 3" Enter
    wait_for 30 has_ground || fail "no ground line"
    if [ "$end" = C-c ]; then
      tm send-keys -t flip C-c
    else
      kill -"$end" "$(game_pid)"
    fi
    # (After a job dies of SIGINT the shell drops the rest of a command list:
    # its prompt tells the end.)
    wait_for 30 pane_has "READY>" || fail "the game did not end"
    [ "$(tm display -p -t flip '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
    [ "$(pane | grep -c 'flipside: runs are not kept: ')" = 1 ] || fail "not one line saying the run is not kept"
    [ -z "$(find "$state" -type f)" ] || fail "files left: $(find "$state" -type f -ls)"
  done
done
echo PASS

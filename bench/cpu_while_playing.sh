#!/bin/bash
# CPU of the game while playing, beside the least any frame loop costs here.
# Both run at once for the same stretch (machines like this one vary by half
# from minute to minute), each as the only window of its own tmux server (a
# program in a window tmux is not showing was seen to cost 0.01 to 0.02 % of
# a core less): the game in the immortal mode, seed 7, 80x40;
# frame_loop_floor with one wait and one write per frame. CPU is the whole
# process's: the sum over its threads of /proc/PID/task/TID/schedstat
# (nanoseconds on the CPU), the run file's thread with the main one; the
# main thread's share is shown beside it. The game keeps its run in a
# scratch folder, never among the player's.
# A second game build, if given, plays the same run at the same time: two
# builds compared side by side, run by run, where runs apart differ more
# than the builds do.
# Usage: cpu_while_playing.sh GAME FLOOR [seconds] [runs] [OTHER_GAME]
set -eu
GAME=$1 FLOOR=$2 SECS=${3:-30} RUNS=${4:-3} OTHER=${5:-}
for cmd in tmux python3; do
  command -v $cmd >/dev/null || { echo "cpu_while_playing: $cmd is needed" >&2; exit 1; }
done
# oncpu PID: nanoseconds on the CPU of all its threads, then of the main one,
# then its threads' ids (a thread that ended in between would be missed: the
# game's live as long as it does).
oncpu() {
  local total=0 ns rest tids=""
  for task in /proc/"$1"/task/*; do
    read -r ns rest <"$task/schedstat"
    total=$((total + ns))
    tids+="${task##*/},"
  done
  read -r ns rest <"/proc/$1/schedstat"
  echo "$total $ns $tids"
}
# Its own codes file: a player's own codes must not decide the mode.
codes=$(mktemp) state=$(mktemp -d)
trap 'rm -rf "$codes" "$state"' EXIT
echo 'immortal = "hold on 1"' >"$codes"
for run in $(seq "$RUNS"); do
  S=flipside-cpu-$$-$run
  tmux -L "$S-game" new-session -d -x 80 -y 40 "exec env XDG_STATE_HOME=$state $GAME --seed 7 --narrow --codes $codes"
  tmux -L "$S-floor" new-session -d -x 80 -y 40 "exec $FLOOR"
  [ -z "$OTHER" ] || tmux -L "$S-other" new-session -d -x 80 -y 40 "exec env XDG_STATE_HOME=$state $OTHER --seed 7 --narrow --codes $codes"
  sleep 1.5
  tmux -L "$S-game" send-keys "hold on 1" Enter
  [ -z "$OTHER" ] || tmux -L "$S-other" send-keys "hold on 1" Enter
  sleep 3
  game=$(tmux -L "$S-game" list-panes -F '#{pane_pid}')
  floor=$(tmux -L "$S-floor" list-panes -F '#{pane_pid}')
  other=$floor
  [ -z "$OTHER" ] || other=$(tmux -L "$S-other" list-panes -F '#{pane_pid}')
  read -r g0 gm0 gt0 <<<"$(oncpu "$game")"
  read -r f0 _ _ <<<"$(oncpu "$floor")"
  read -r o0 _ ot0 <<<"$(oncpu "$other")"
  t0=$(date +%s.%N)
  sleep "$SECS"
  read -r g1 gm1 gt1 <<<"$(oncpu "$game")"
  read -r f1 _ _ <<<"$(oncpu "$floor")"
  read -r o1 _ ot1 <<<"$(oncpu "$other")"
  t1=$(date +%s.%N)
  for server in game floor other; do tmux -L "$S-$server" kill-server 2>/dev/null || true; done
  [ "$gt0" = "$gt1" ] && [ "$ot0" = "$ot1" ] || echo "run $run: threads came or went while measured ($gt0 / $gt1): figures low"
  python3 -c "d = $t1 - $t0; g = ($g1 - $g0) / 1e7 / d; f = ($f1 - $f0) / 1e7 / d; o = ($o1 - $o0) / 1e7 / d
m = ($gm1 - $gm0) / 1e7 / d
line = f'run $run: game {g:.3f} % of a core (main thread {m:.3f} %), floor {f:.3f} %, game - floor {g - f:+.3f} %'
if '$OTHER': line += f', other game - floor {o - f:+.3f} %'
print(line)"
done

#!/bin/bash
# CPU of the game while playing, beside the least any frame loop costs here.
# Both run at once for the same stretch (machines like this one vary by half
# from minute to minute), each as the only window of its own tmux server (a
# program in a window tmux is not showing was seen to cost 0.01 to 0.02 % of
# a core less): the game in the immortal mode, seed 7, 80x40;
# frame_loop_floor with one wait and one write per frame. CPU comes from
# /proc/PID/schedstat (nanoseconds on the CPU).
# A second game build, if given, plays the same run at the same time: two
# builds compared side by side, run by run, where runs apart differ more
# than the builds do.
# Usage: cpu_while_playing.sh GAME FLOOR [seconds] [runs] [OTHER_GAME]
set -eu
GAME=$1 FLOOR=$2 SECS=${3:-30} RUNS=${4:-3} OTHER=${5:-}
for cmd in tmux python3; do
  command -v $cmd >/dev/null || { echo "cpu_while_playing: $cmd is needed" >&2; exit 1; }
done
oncpu() { read -r ns _ <"/proc/$1/schedstat"; echo "$ns"; }
# Its own codes file: a player's own codes must not decide the mode.
codes=$(mktemp)
trap 'rm -f "$codes"' EXIT
echo 'immortal = "hold on 1"' >"$codes"
for run in $(seq "$RUNS"); do
  S=flipside-cpu-$$-$run
  tmux -L "$S-game" new-session -d -x 80 -y 40 "exec $GAME --seed 7 --narrow --codes $codes"
  tmux -L "$S-floor" new-session -d -x 80 -y 40 "exec $FLOOR"
  [ -z "$OTHER" ] || tmux -L "$S-other" new-session -d -x 80 -y 40 "exec $OTHER --seed 7 --narrow --codes $codes"
  sleep 1.5
  tmux -L "$S-game" send-keys "hold on 1" Enter
  [ -z "$OTHER" ] || tmux -L "$S-other" send-keys "hold on 1" Enter
  sleep 3
  game=$(tmux -L "$S-game" list-panes -F '#{pane_pid}')
  floor=$(tmux -L "$S-floor" list-panes -F '#{pane_pid}')
  other=$floor
  [ -z "$OTHER" ] || other=$(tmux -L "$S-other" list-panes -F '#{pane_pid}')
  g0=$(oncpu "$game") f0=$(oncpu "$floor") o0=$(oncpu "$other") t0=$(date +%s.%N)
  sleep "$SECS"
  g1=$(oncpu "$game") f1=$(oncpu "$floor") o1=$(oncpu "$other") t1=$(date +%s.%N)
  for server in game floor other; do tmux -L "$S-$server" kill-server 2>/dev/null || true; done
  python3 -c "d = $t1 - $t0; g = ($g1 - $g0) / 1e7 / d; f = ($f1 - $f0) / 1e7 / d; o = ($o1 - $o0) / 1e7 / d
line = f'run $run: game {g:.3f} % of a core, floor {f:.3f} %, game - floor {g - f:+.3f} %'
if '$OTHER': line += f', other game - floor {o - f:+.3f} %'
print(line)"
done

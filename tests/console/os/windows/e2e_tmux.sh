# flipside.exe under wine in a tmux pane (80x40): the prompt, a code taken
# (Backspace edits it, a Tab is part of it),
# the field centred with its two-column glyphs in line, an arrow key moving
# the runner, Ctrl+C ending the game with the pane's terminal as it was and
# its run kept as quit (which the Linux build's --verify replays), that run
# replayed and its last screen left as the Linux build leaves it, a wrong
# code, standard input that is no console, and the version.
# Wine turns each key byte from a Unix terminal into a press and an
# immediate release, so holds are checked in wine's own window (e2e_window.sh).
source "$(dirname "$0")/../../../e2e/lib.bash"
EXE=$BIN
RUN="$(cd "$(dirname "$0")" && pwd)/wine_run.sh"
for tool in wine tmux python3; do
  command -v $tool >/dev/null || { [ "${CI:-}" = true ] && fail "$tool is missing"; echo "SKIP: no $tool"; exit 77; }
done
# A prefix of its own: waiting for its wine to end waits for nothing else.
prefix=$(cd "$(dirname "$0")/../../../.." && pwd)/build/wine/tmux
# The Linux build's flipside, which verifies the run kept here.
LINUX=${3:-}
# What the shell runs: wine with that prefix (the shell's environment is
# emptied by start_shell), keeping its runs in the scratch folder. Wine sets
# LOCALAPPDATA itself, from its prefix: XDG_STATE_HOME, as a Windows path
# (wine's drive Z: is /), names the folder.
BIN="$WORK/flipside"
STATE="Z:${WORK//\//\\}\\state"
CONFIG="Z:${WORK//\//\\}\\config"
printf '#!/bin/sh\nWINEPREFIX=%q XDG_STATE_HOME=%q XDG_CONFIG_HOME=%q exec %q %q "$@"\n' \
  "$prefix" "$STATE" "$CONFIG" "$RUN" "$EXE" > "$BIN"
# Wine's console gives the terminal its modes back on its own, after the
# program: the modes after are read once wine has ended.
printf '#!/bin/sh\nWINEPREFIX=%q exec /usr/bin/wineserver -w\n' "$prefix" > "$WORK/wine_done"
chmod +x "$BIN" "$WORK/wine_done"
launch_game() {
  tm send-keys -t flip "clear; stty -g > $WORK/before; $BIN $*; echo EXIT=\$?; $WORK/wine_done; stty -g > $WORK/after" Enter
}
# Wine fills the second cell of a two-column glyph with a zero-width space.
pane() { tm capture-pane -p -t flip | sed 's/\xe2\x80\x8b//g'; }

# Wine starts slowly on a busy machine.
start_shell
launch_game --seed 5
wait_for 90 pane_has "请输入密码:" || fail "no access-code prompt"
# The 60x37 field centred in 80x40: top-left at row 1, column 10.
[ "$(column_of 1 "请输入密码:")" = 10 ] || fail "the prompt is not at row 1, column 10"

# Backspace edits the code as on Linux.
tm send-keys -t flip -l "Elk Rope at Sunx"
tm send-keys -t flip BSpace Enter
wait_for 30 has_ground || fail "no ground line after the code"
[ "$(ground_row)" = 21 ] || fail "the ground line is not on row 21 (line 20 of the field)"
[ "$(column_of 21 "$(printf '=%.0s' $(seq 60))")" = 10 ] || fail "the ground line does not start at column 10"
# Status line: "血量:" two columns a glyph, at field column 2.
wait_for 10 test "$(column_of 2 "血量:")" = 12 || fail "the status line is out of line"

# The runner's head "●", three rows above the ground line; → moves it right.
home=$(column_of 18 "●")
[ "$home" -ge 10 ] || fail "no runner's head on row 18"
moved() { local c; c=$(column_of 18 "●"); [ "$c" -gt "$home" ]; }
deadline=$((SECONDS + 20))
until moved; do
  ((SECONDS < deadline)) || fail "→ did not move the runner from column $home"
  tm send-keys -t flip Right
  sleep 0.03
done

# The run is on disk as it goes: its file grows while the game plays.
playing_run() { ls "$WORK"/state/flipside/runs/*-immortal-unfinished.run 2>/dev/null; }
wait_for 30 eval '[ -n "$(playing_run)" ]' || fail "no *-immortal-unfinished.run while playing"
first=$(stat -c %s "$(playing_run)")
wait_for 30 eval '[ "$(stat -c %s "$(playing_run)")" -gt "$first" ]' ||
  fail "the run's file stayed at $first bytes while playing"

tm send-keys -t flip C-c
wait_for 30 game_ended || fail "Ctrl+C did not end the game"
pane_has "EXIT=58" || fail "Ctrl+C did not end it as Ctrl+C ends a Windows program (0xC000013A, 58 here)"
wait_for 30 test -s "$WORK/after" || fail "no terminal modes after the end"
cmp -s "$WORK/before" "$WORK/after" || fail "terminal modes differ: $(cat "$WORK/before") / $(cat "$WORK/after")"
pane_lacks "血量" || fail "the game's screen is left on the pane"

CONTEXT="the run kept"
kept=("$WORK"/state/flipside/runs/*.run)
[ "${#kept[@]}" = 1 ] && [[ ${kept[0]} == *-immortal-quit.run ]] ||
  fail "Ctrl+C did not leave one *-immortal-quit.run: $(ls -lR "$WORK/state" 2>&1)"
echo "note: the run kept is $(stat -c %s "${kept[0]}") bytes"
if [ -x "$LINUX" ]; then
  out=$("$LINUX" --verify "${kept[0]}" 2>&1); status=$?
  [ "$status" = 0 ] || fail "the Linux build's --verify says $status: $out"
  [[ $out == "immortal seed 5: reached wave 1 of 8, lost (quit), "* ]] || fail "--verify says: $out"
  echo "note: $out"
else
  [ "${CI:-}" = true ] && fail "no Linux build to verify the run with ($LINUX)"
  echo "note: no Linux build at '$LINUX': the run is not verified"
fi

CONTEXT="the run replayed"
# Its last screen is left on the pane's normal screen from the top, as the
# Linux build leaves it: no escape sequence shown as text, no glyph lost.
left() { pane | sed -n '1,/^replay of /p' | sed 's/ *$//'; }
# The result line may fill the pane's width: EXIT= then starts on the next row.
joined_has() { pane | tr -d '\n' | grep -qF -- "$1"; }
joined_ended() { pane | tr -d '\n' | grep -q 'EXIT=[0-9]'; }
tm send-keys -t flip "clear" Enter
wait_for 10 pane_lacks "EXIT=" || fail "the screen was not cleared"
launch_game --replay "'${STATE}\\flipside\\runs\\$(basename "${kept[0]}")'" --speed=8
wait_for 120 joined_ended || fail "the replay did not end"
joined_has "EXIT=0" || fail "the replay did not end with status 0"
shown=$(left)
if [ -x "$LINUX" ]; then
  tm send-keys -t flip "clear; $LINUX --replay ${kept[0]} --speed=8; echo LINUX=\$?" Enter
  wait_for 120 joined_has "LINUX=0" || fail "the Linux build's replay did not end with status 0"
  [ "$shown" = "$(left)" ] || fail "the screen left differs from the Linux build's: $(diff <(echo "$shown") <(left))"
fi

CONTEXT="wrong code"
tm send-keys -t flip "clear" Enter
wait_for 10 pane_lacks "EXIT=" || fail "the screen was not cleared"
rm -f "$WORK/after"
launch_game
wait_for 90 pane_has "请输入密码:" || fail "no access-code prompt"
# A Tab is part of the code: a good code with a Tab after it is a wrong one.
tm send-keys -t flip -l "hold on 3"
tm send-keys -t flip Tab Enter
wait_for 30 game_ended || fail "the game did not end"
pane_has "EXIT=0" || fail "exit status is not 0"
pane_has "密码错误" || fail "the message is not left on the screen"
wait_for 30 test -s "$WORK/after" || fail "no terminal modes after the end"
cmp -s "$WORK/before" "$WORK/after" || fail "terminal modes differ: $(cat "$WORK/before") / $(cat "$WORK/after")"

CONTEXT="English"
# The settings file's "lang = en" (in the XDG_CONFIG_HOME named above), and
# --lang winning over it.
mkdir -p "$WORK/config/flipside"
printf 'lang = en\r\n' > "$WORK/config/flipside/settings"
for lang in "" zh; do
  tm send-keys -t flip "clear" Enter
  wait_for 10 pane_lacks "EXIT=" || fail "the screen was not cleared"
  launch_game ${lang:+--lang=$lang}
  prompt="Enter code:" wrong="Bad code"
  [ "$lang" = zh ] && prompt="请输入密码:" wrong="密码错误"
  wait_for 90 pane_has "$prompt" || fail "no '$prompt' with ${lang:-lang = en in the settings file}"
  tm send-keys -t flip "nope" Enter
  wait_for 30 game_ended || fail "the game did not end"
  pane_has "$wrong" || fail "no '$wrong' left on the screen"
done

CONTEXT="not a console"
out=$("$BIN" < /dev/null 2>&1); status=$?
[ "$status" = 1 ] || fail "status $status, not 1 ($out)"
[ "$(printf '%s\n' "$out" | tr -d '\r')" = "flipside: standard input and output must be a console" ] ||
  fail "not the one line: '$out'"

CONTEXT="version"
want=$(sed -n 's/^project(flipside VERSION \([0-9.]*\).*/flipside \1/p' "$(dirname "$0")/../../../../CMakeLists.txt")
got=$("$BIN" --version 2>&1 | tr -d '\r')
# Wine itself once faulted in its own code as the process ended, on a loaded
# machine (about one run in twenty there, after the right line was printed):
# that one run is tried again; a second fault in a row fails.
if [ "$got" != "$want" ] && grep -q "^wine: Unhandled page fault" <<<"$got"; then
  echo "note: wine faulted on the way out, once: trying again ($got)"
  got=$("$BIN" --version 2>&1 | tr -d '\r')
fi
[ "$got" = "$want" ] || fail "--version says '$got', not '$want'"
echo PASS

# Runs written as asciicast recordings, played by clients no one here wrote.
# asciinema's `asciinema cat` (in a tmux pane: it wants a terminal) writes
# the bytes of the demo's cast, whole or cut at a moment; cast_check feeds
# them to a libvterm terminal of the grid's size, which must show, cell for
# cell, the screen the headless replay showed at that moment: the end, the
# first screen flash (20 ms of red), just after it, and in the middle of a
# frame. termtosvg renders the cast to its last frame. A cut or damaged run
# gives a cast up to the damage and --verify's line; an output that cannot
# be written (or is the run itself) gives one line; neither leaves a file
# under the final name.
source "$(dirname "$0")/lib.bash"
HERE=$(dirname "$(readlink -f "$0")")
RUN=$HERE/../../data/demo.run
CHECK=$(dirname "$BIN")/tests/cast_check
WINDOW=$HERE/../../scripts/cast-window
for tool in asciinema termtosvg; do
  if ! command -v $tool >/dev/null; then
    [ "${CI:-}" = true ] && fail "$tool is not installed"
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
cd "$WORK" || exit 1

"$BIN" --cast=demo.cast "$RUN" >out.txt 2>err.txt || fail "--cast failed: $(cat err.txt)"
grep -q "^practice seed 7: reached wave 8 of 8, won" out.txt || fail "no result line: $(cat out.txt)"
[ ! -s err.txt ] || fail "--cast complained: $(cat err.txt)"
python3 - demo.cast <<'PY' || fail "the cast's header"
import json, sys
h = json.loads(open(sys.argv[1]).readline())
assert h["version"] == 2 and h["width"] == 60 and h["height"] == 37, h
assert "practice" in h["title"] and "seed 7" in h["title"] and "won" in h["title"], h["title"]
assert len(h["theme"]["palette"].split(":")) == 16 and h["idle_time_limit"] > 0, h
PY
echo "cast of the demo: $(stat -c %s demo.cast) bytes"

start_shell
# asciinema cat CAST into FILE, in the pane (it opens the terminal).
cat_cast() {
  rm -f "$WORK/done"
  tm send-keys -t flip "asciinema cat $1 > $2; touch $WORK/done" Enter
  wait_for 60 test -e "$WORK/done" || fail "asciinema cat $1 did not end"
}
# The cast cut at MS (or whole) shows the replay's screen at MS.
same_at() {
  local ms=$1 cast=demo.cast
  if [ "$ms" != end ]; then
    "$WINDOW" demo.cast cut.cast 0 "$ms" || fail "cutting the cast at $ms ms"
    cast=cut.cast
  fi
  cat_cast "$cast" bytes.out
  CONTEXT="at $ms ms"
  "$CHECK" "$RUN" ${ms/end/} <bytes.out >check.txt || { cat check.txt; fail "asciinema's bytes differ from the replay"; }
  CONTEXT=""
}
flash=$("$CHECK" --flashes "$RUN" | head -1)
[ -n "$flash" ] || fail "the demo has no screen flash"
for ms in end "$flash" $((flash + 20)) 200007; do same_at "$ms"; done

# Two columns for ambiguous glyphs, as --wide asks, whatever the run's own width.
"$BIN" --cast=wide.cast --wide "$RUN" >/dev/null || fail "--cast --wide failed"
cat_cast wide.cast wide.out
"$CHECK" --wide "$RUN" <wide.out >check.txt || { cat check.txt; fail "the wide cast differs from the replay"; }

# A second reader: termtosvg plays it to its last frame, the win.
termtosvg render demo.cast svg -s -m 2000 >/dev/null 2>&1 || fail "termtosvg failed"
last=$(ls svg/*.svg | sort | tail -1)
grep -q "YOU WIN !" "$last" || fail "termtosvg's last frame has no win"

# A run cut short: the cast up to the cut, and --verify's word on it.
head -c 5000 "$RUN" >cut.run
"$BIN" --cast=cutrun.cast cut.run >/dev/null 2>cast_err.txt
status=$?
"$BIN" --verify cut.run >/dev/null 2>verify_err.txt
[ $status = 1 ] || fail "a cut run gave status $status"
[ "$(wc -l <cast_err.txt)" = 1 ] && cmp -s cast_err.txt verify_err.txt ||
  fail "not --verify's line: $(cat cast_err.txt) / $(cat verify_err.txt)"
cat_cast cutrun.cast cutrun.out
"$CHECK" cut.run <cutrun.out >check.txt || { cat check.txt; fail "the cut run's cast differs from its replay"; }

# Outputs that cannot be written (root included): one line, status 1,
# nothing left behind.
for out in missing/x.cast out.txt/x.cast svg /proc/x.cast; do
  CONTEXT="--cast=$out"
  "$BIN" --cast="$out" "$RUN" >/dev/null 2>err.txt
  status=$?
  [ $status = 1 ] || fail "status $status"
  [ "$(wc -l <err.txt)" = 1 ] && grep -q "cannot be written" err.txt || fail "not one line: $(cat err.txt)"
done
CONTEXT=""
[ -d svg ] || fail "the folder given as the output is gone"
# Not over the run it is made of, under any of its names.
cp "$RUN" own.run
"$BIN" --cast=./own.run own.run >/dev/null 2>err.txt && fail "a cast over its own run was written"
grep -q "is the run file itself" err.txt || fail "no word that the output is the run: $(cat err.txt)"
cmp -s own.run "$RUN" || fail "the run was overwritten by its cast"
ls ./*.part-* >/dev/null 2>&1 && fail "a part file was left: $(ls ./*.part-*)"
echo PASS

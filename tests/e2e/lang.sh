# The game in English: --lang=en, or "lang = en" in the settings file beside
# the codes file, shows the prompt, the talent offer, the status lines, the
# help and the pause prompt in English; the run kept says so and verifies;
# --replay --lang=zh shows it in Chinese with one warning line. A language
# the game lacks is a usage error, a bad settings line an error naming it.
source "$(dirname "$0")/lib.bash"
RUNS="$WORK/.local/state/flipside/runs"
SETTINGS="$WORK/.config/flipside/settings"

err=$("$BIN" --lang=fr </dev/null 2>&1 >/dev/null)
status=$?
[ $status = 2 ] || fail "--lang=fr: status $status, not 2"
grep -qF -- "--lang needs zh or en, not 'fr'" <<<"$err" || fail "--lang=fr: message: $err"
grep -q "^Usage: flipside" <<<"$err" || fail "--lang=fr: no usage after the message"
"$BIN" --help | grep -qF -- "--lang=L" || fail "--help does not list --lang"
"$BIN" --help | grep -qF -- "lang = en" || fail "--help does not say how to set the language for good"

# A run played in a language this version lacks (a later one's): one line, status 1.
python3 -c '
import sys, zlib
b = "flipside-run 1 version=0.1.0 mode=normal seed=5 glyphs=narrow lang=fr"
open(sys.argv[1], "w").write(b + " crc=%08x\n" % zlib.crc32(b.encode()))' "$WORK/fr.run"
err=$("$BIN" --verify "$WORK/fr.run" 2>&1 >/dev/null)
status=$?
[ $status = 1 ] || fail "a run in French: status $status, not 1"
grep -qF "fr.run: played in a language this version does not have (fr)" <<<"$err" || fail "a run in French: $err"

mkdir -p "$(dirname "$SETTINGS")"
printf '# mine\nlang = english\n' >"$SETTINGS"
err=$(env -u XDG_CONFIG_HOME HOME="$WORK" "$BIN" </dev/null 2>&1 >/dev/null)
status=$?
[ $status = 1 ] || fail "a bad settings line: status $status, not 1"
grep -qF "$SETTINGS:2: lang takes zh (Chinese) or en (English)" <<<"$err" || fail "a bad settings line: $err"
rm "$SETTINGS"

start_shell
launch_game --lang=en --seed 4
wait_for 30 pane_has "Enter code:" || fail "no English access-code prompt"
pane_lacks "请输入密码" || fail "the Chinese prompt is shown too"
tm send-keys -t flip "Bluntwater deck" Enter
# The practice mode offers a talent at once.
wait_for 30 pane_has "Change? (y/n)" || fail "no English talent offer"
pane_has "Offered:" || fail "no English heading on the offer"
pane_has "You have: Shield" || fail "the talent the runner has is not named in English"
tm send-keys -t flip y
wait_for 30 pane_has "HP: 666" || fail "no English hit-point line"
for want in "Deaths: 0" "Lv: 1" "XP: " "Space pauses." "jump/flip"; do
  pane_has "$want" || fail "no '$want' on the first wave's screen"
done
pane_lacks "血量" || fail "a Chinese status line is left"
tm send-keys -t flip Space
wait_for 10 pane_has "Press any key . . ." || fail "no English pause prompt"
tm send-keys -t flip C-c
wait_for 10 pane_has "READY>" || fail "Ctrl+C did not end the game"

file=$(ls "$RUNS"/*-practice-quit.run 2>/dev/null)
[ -n "$file" ] || fail "no quit run kept: $(ls -la "$RUNS" 2>&1)"
head -1 "$file" | grep -q " lang=en " || fail "the run's header does not say en: $(head -1 "$file")"
out=$("$BIN" --verify "$file" 2>&1) || fail "--verify of the English run failed: $out"

# The setting: English without the option, the option winning over it.
echo "lang = en" >"$SETTINGS"
tm send-keys -t flip "clear" Enter
wait_for 10 pane_lacks "READY> clear" || true
launch_game --no-record
wait_for 30 pane_has "Enter code:" || fail "the settings file's lang = en is not followed"
tm send-keys -t flip "nope" Enter
expect_end 0
pane_has "Bad code" || fail "no English wrong-code line"
tm send-keys -t flip "clear" Enter
wait_for 10 pane_lacks "Bad code" || fail "the screen was not cleared"
rm -f "$WORK/after"
launch_game --no-record --lang=zh
wait_for 30 pane_has "请输入密码:" || fail "--lang=zh does not win over the settings file"
tm send-keys -t flip "nope" Enter
expect_end 0

# A replay shows its run's own language whatever the setting says, and
# another one when --lang asks, with one warning line.
tm send-keys -t flip "clear" Enter
wait_for 10 pane_lacks "EXIT=" || fail "the screen was not cleared"
launch_game --replay "$file" --speed 64
wait_for 60 game_ended || fail "the replay did not end"
pane_has "EXIT=0" || fail "the English replay did not end with status 0"
pane_has "Press any key . . ." || fail "the replay is not shown in its own English"
echo "lang = zh" >"$SETTINGS"
tm send-keys -t flip "clear" Enter
wait_for 10 pane_lacks "EXIT=" || fail "the screen was not cleared"
launch_game --replay "$file" --speed 64 --lang=zh
wait_for 60 game_ended || fail "the replay in Chinese did not end"
pane_has "EXIT=0" || fail "the replay in Chinese did not end with status 0"
pane_has "请按任意键继续" || fail "the replay with --lang=zh is not in Chinese"
[ "$(pane | grep -c "played in en, shown in zh: its screens are not checked")" = 1 ] ||
  fail "no single warning line about the unchecked screens"
echo PASS

# Options and the refusal to run without a terminal (no tmux needed).
set -u
BIN=$1
fail() { echo "FAIL: $*"; exit 1; }
out=$("$BIN" --help) || fail "--help status"
grep -q -- "--seed" <<<"$out" || fail "--help lists no --seed"
"$BIN" --version | grep -q "^flipside [0-9]" || fail "--version"
"$BIN" --bogus >/dev/null 2>&1
[ $? = 2 ] || fail "unknown option status"
"$BIN" --seed x >/dev/null 2>&1
[ $? = 2 ] || fail "bad --seed status"
err=$(timeout 10 "$BIN" </dev/null 2>&1 >/dev/null)
[ $? = 1 ] || fail "not a terminal: status"
[ "$(wc -l <<<"$err")" = 1 ] || fail "not a terminal: message is not one line: $err"
err=$(timeout 10 "$BIN" --codes /nonexistent/codes </dev/null 2>&1 >/dev/null)
[ $? = 1 ] || fail "missing codes file: status"
grep -q "/nonexistent/codes" <<<"$err" || fail "missing codes file: message does not name it: $err"
# An empty file name is a file that does not exist, not the default place.
err=$(timeout 10 "$BIN" --codes= </dev/null 2>&1 >/dev/null)
[ $? = 1 ] || fail "empty codes file name: status"
grep -q "terminal" <<<"$err" && fail "empty codes file name taken as no file: $err"
echo PASS

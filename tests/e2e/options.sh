# Options and the refusal to run without a terminal (no tmux needed).
set -u
BIN=$1
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/scratch.bash"
make_scratch
out=$("$BIN" --help) || fail "--help status"
grep -q -- "--seed" <<<"$out" || fail "--help lists no --seed"
# What a new player needs before the prompt: the keys, each play mode with its
# built-in codes, where the codes file lives.
for want in "Up " "Down " "Space " "practice  \"Bluntwater deck\", \"hold on 2\"" \
  "immortal  \"Elk Rope at Sun\", \"hold on 1\"" "custom    \"Pass us thermodynamic spectacles\"" \
  "fragile   \"Frost bowls\", \"hold on 4\"" "normal    \"Pelican mist\", \"hold on 3\"" \
  "\$XDG_CONFIG_HOME/flipside/codes" "~/.config/flipside/codes" "flipside(6)"; do
  grep -qF -- "$want" <<<"$out" || fail "--help lacks '$want'"
done
"$BIN" --version | grep -q "^flipside [0-9]" || fail "--version"
"$BIN" -V | grep -q "^flipside [0-9]" || fail "-V"

# Usage errors: status 2, a message naming the problem, then the usage.
# Each case: the arguments, then a text the message must hold.
usage_cases=(
  "--bogus|unrecognized option"
  "--seed x|--seed needs a whole number"
  "--seed=4294967296|--seed needs a whole number"
  "--seed=|--seed needs a whole number"
  "--seed|requires an argument"
  "--help=1|doesn't allow an argument"
  "--wide --narrow|cannot be used together"
  "-wn|cannot be used together"
  "-x|invalid option"
  "stray|unexpected argument 'stray'"
  "-- --help|unexpected argument '--help'"
  "--cast=x.cast|--cast needs the run file"
  "--cast=x.cast a.run b.run|unexpected argument 'b.run'"
  "a.run --cast=x.cast|unexpected argument 'a.run'"
  "--cast= a.run|--cast needs the name of the file"
  "--demo --replay=a.run|cannot be used together"
  "--cast=x.cast --verify=a.run a.run|cannot be used together"
  # Options that would do nothing: no file to play, a seed or codes a kept run
  # does not use, a speed with nothing to replay.
  "--verify=|--verify needs the name of a kept run's file"
  "--replay=|--replay needs the name of a kept run's file"
  "--speed=2|--speed goes with --replay or --demo only"
  "--seed 3 --replay x.run|--seed does nothing with --replay"
  "--verify x.run -s3|--seed does nothing with --verify"
  "--runs --seed=3|--seed does nothing with --runs"
  "--no-record --verify x.run|--no-record does nothing with --verify"
  "--replay x.run --codes c|--codes does nothing with --replay"
  "--narrow --runs|--narrow does nothing with --runs"
  "--lang=en --verify x.run|--lang does nothing with --verify"
  "--cast=x.cast --speed=2 a.run|--speed does nothing with --cast"
)
for c in "${usage_cases[@]}"; do
  args=${c%%|*} want=${c#*|}
  # shellcheck disable=SC2086
  err=$("$BIN" $args </dev/null 2>&1 >/dev/null)
  status=$?
  [ $status = 2 ] || fail "'$args': status $status, not 2"
  grep -qF -- "$want" <<<"$err" || fail "'$args': message lacks '$want': $err"
  grep -q "^Usage: flipside" <<<"$err" || fail "'$args': no usage after the message"
  grep -q "^/" <<<"$err" && fail "'$args': the message names the binary's path: $err"
done

# Arguments quoted in a message never bring their escape bytes along: each
# case holds one (a title change, a screen clear, a C1 CSI), and the message
# may hold no control byte but its line ends.
esc=$'\e]0;pwned\a\e[2J' c1=$'\xc2\x9b2J'
for args in "$esc" "--seed=$esc" "--$esc" "--$esc=1" "-$esc" "--help=$esc" "--se$c1" "$c1"; do
  err=$("$BIN" "$args" </dev/null 2>&1 >/dev/null)
  status=$?
  [ $status = 2 ] || fail "escape bytes in '${args//[[:cntrl:]]/?}': status $status, not 2"
  if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]\|\xc2[\x80-\x9f]' <<<"$err"; then
    fail "escape bytes in an argument reach the terminal: $(od -c <<<"$err" | head -5)"
  fi
  grep -q "^Usage: flipside" <<<"$err" || fail "no usage after an argument with escape bytes"
done

# A default codes place that cannot hold a file (a relative variable, a
# plain file on the way) means the built-in codes: the game goes on to its
# terminal check.
for env in "HOME=/etc/passwd" "XDG_CONFIG_HOME=/etc/passwd" "XDG_CONFIG_HOME=. HOME=." "HOME=relative"; do
  # shellcheck disable=SC2086
  err=$(env -u XDG_CONFIG_HOME $env timeout 10 "$BIN" </dev/null 2>&1 >/dev/null)
  status=$?
  [ $status = 1 ] && grep -q "must be a terminal" <<<"$err" ||
    fail "$env: the default codes place stopped the game: $status $err"
done

# Accepted forms reach the terminal check (status 1 without a terminal):
# --seed=N, --seed N, bundled short options with a value, and '--' last.
for args in "--seed=42" "--seed 42" "-s42" "-ws 42" "-nc/dev/null" "--narrow --" "--codes= --wide --wide"; do
  # shellcheck disable=SC2086
  err=$(timeout 30 "$BIN" $args </dev/null 2>&1 >/dev/null)
  status=$?
  case "$args" in
    --codes=*) [ $status = 1 ] && grep -q "no such file" <<<"$err" ||
      fail "'$args': an empty codes file name is not a missing file: $status $err" ;;
    -nc*) [ $status = 1 ] && grep -q "is a device" <<<"$err" ||
      fail "'$args': /dev/null taken as a codes file: $status $err" ;;
    *) [ $status = 1 ] && grep -q "terminal" <<<"$err" || fail "'$args': status $status: $err" ;;
  esac
done

# A help or version that cannot be written is no success.
for opt in --help --version; do
  err=$("$BIN" $opt 2>&1 >/dev/full)
  [ $? = 1 ] || fail "$opt to a full disk: status is not 1"
  grep -q "cannot write" <<<"$err" || fail "$opt to a full disk: no message: $err"
done

err=$(timeout 30 "$BIN" </dev/null 2>&1 >/dev/null)
[ $? = 1 ] || fail "not a terminal: status"
[ "$(wc -l <<<"$err")" = 1 ] || fail "not a terminal: message is not one line: $err"
err=$(timeout 30 "$BIN" --codes /nonexistent/codes </dev/null 2>&1 >/dev/null)
[ $? = 1 ] || fail "missing codes file: status"
grep -q "/nonexistent/codes" <<<"$err" || fail "missing codes file: message does not name it: $err"

# Files that are no small regular file: one line, status 1, no waiting (a
# FIFO without a writer, /dev/zero that never ends).
mkfifo "$WORK/fifo"
head -c 70000 /dev/zero | tr '\0' '#' >"$WORK/large"
for f in "$WORK/fifo" /dev/zero "$WORK" "$WORK/large"; do
  err=$(timeout 30 "$BIN" --codes "$f" </dev/null 2>&1 >/dev/null)
  status=$?
  [ $status = 1 ] || fail "codes file $f: status $status, not 1"
  [ "$(wc -l <<<"$err")" = 1 ] || fail "codes file $f: message is not one line: $err"
  grep -qF "$f" <<<"$err" || fail "codes file $f: message does not name it: $err"
done
# A bad line names the file and the line, never the line's bytes.
printf 'normal"Pelican mist"\n' >"$WORK/codes"
err=$("$BIN" --codes "$WORK/codes" </dev/null 2>&1 >/dev/null)
grep -qF "$WORK/codes:1: " <<<"$err" || fail "bad line: no FILE:LINE: $err"
grep -q "Pelican" <<<"$err" && fail "bad line: the message shows the code: $err"
echo PASS

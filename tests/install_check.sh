# `make install` puts the binary and the manual page in place; the page
# formats without warnings and lists every option that --help lists.
set -u
BUILD=$1
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/e2e/scratch.bash"
make_scratch
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || fail "cmake --install"
BIN=$PREFIX/bin/flipside
PAGE=$PREFIX/share/man/man6/flipside.6
[ -x "$BIN" ] || fail "no binary in bin/"
[ -f "$PAGE" ] || fail "no manual page in share/man/man6/"
TEXTS=$PREFIX/share/doc/flipside/texts-in-english.txt
[ -f "$TEXTS" ] || fail "no English texts in share/doc/flipside/"
grep -qF "密码错误" "$TEXTS" || fail "the English texts lack the wrong-code message"
[ -f "$PREFIX/share/flipside/demo.run" ] || fail "no demo run in share/flipside/"
grep -q '^\.TH FLIPSIDE 6 .*flipside [0-9]' "$PAGE" || fail "no version in the page's title line"
warnings=$(groff -man -Tutf8 -ww -z "$PAGE" 2>&1)
[ -z "$warnings" ] || fail "groff warnings: $warnings"
text=$(groff -man -Tutf8 -P-cbou "$PAGE" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS KEYS MODES FILES "EXIT STATUS"; do
  grep -q "^$section" <<<"$text" || fail "no $section section"
done
grep -qF "share/doc/flipside/texts-in-english.txt" <<<"$text" || fail "the page does not name the English texts"
for opt in $("$BIN" --help | grep -oE -- '--[a-z]+' | sort -u); do
  grep -qF -- "$opt" <<<"$text" || fail "the page does not describe $opt"
done
echo PASS

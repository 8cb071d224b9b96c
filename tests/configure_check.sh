# scripts/configure configures a folder once, leaves it alone while it is
# asked for the same options, and configures it again when an option or the
# compiler changes: an old -D is never silently kept.
set -u
SRC=$1
fail() { echo "FAIL: $*"; exit 1; }
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
cd "$SRC" || fail "no source folder $SRC"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$DIR/b/CMakeCache.txt"; }
configure() { scripts/configure "$DIR/b" -DCMAKE_BUILD_TYPE=Debug "$@" >"$DIR/log" 2>&1 || { cat "$DIR/log"; fail "configure $*"; }; }

configure -DCMAKE_CXX_FLAGS=-DFIRST
[ "$(cached CMAKE_CXX_FLAGS)" = "-DFIRST" ] || fail "first configure: flags '$(cached CMAKE_CXX_FLAGS)'"
touch -d '2000-01-01' "$DIR/b/CMakeCache.txt"
configure -DCMAKE_CXX_FLAGS=-DFIRST
[ "$(stat -c %Y "$DIR/b/CMakeCache.txt")" = "$(date -d '2000-01-01' +%s)" ] || fail "the same options configured the folder again"
configure -DCMAKE_CXX_FLAGS=-DSECOND
[ "$(cached CMAKE_CXX_FLAGS)" = "-DSECOND" ] || fail "a changed option was kept from before: '$(cached CMAKE_CXX_FLAGS)'"
grep -q "configured with other options" "$DIR/log" || fail "the new configure did not say why"
# Dropping an option drops it from the folder too.
configure
[ -z "$(cached CMAKE_CXX_FLAGS)" ] || fail "a dropped option stayed: '$(cached CMAKE_CXX_FLAGS)'"
echo PASS

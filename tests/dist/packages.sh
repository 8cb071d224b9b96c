#!/usr/bin/env bash
# packages.sh DIST BUILD: the packages of `make dist` in DIST, used as a
# player would use them. In a clean Debian root (minbase, cached in
# BUILD/debian-root by clean_root.sh, copied afresh for every run): the .deb
# installs with apt, `flipside` is found on a player's PATH in /usr/games and
# verifies the checked-in winning run, `man -w flipside` finds the page in
# section 6, and `dpkg -r` leaves nothing behind; lintian finds no error in
# it. The Linux tarball's binary needs no shared library: it verifies the
# run in the Debian root and in an empty one, and plays in a terminal
# (tmux). The Windows zip's flipside.exe verifies it under wine. Every file
# is named with the project's version, which every binary's --version shows.
set -uo pipefail
DIST=$(readlink -f "$1")
BUILD=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
RUN=$src/tests/e2e/data/immortal_win.run
WON="immortal seed 3: reached wave 8 of 8, won, 10218 frames, 0 deaths"
WORK=$BUILD/dist-test
ROOT=$WORK/root
fail() {
  echo "FAIL: $*"
  echo "(scratch folder kept: $WORK)"
  exit 1
}
step() { echo "== $* ($((SECONDS - started)) s)"; }
started=$SECONDS
# The demo run, once the source has one: in every package, where the game
# looks for it (../share/flipside from the binary; beside flipside.exe).
DEMO=$src/data/demo.run

version=$(sed -n 's/^project(flipside VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
DEB=$DIST/flipside_${version}_amd64.deb
TGZ=$DIST/flipside-$version-linux-x86_64.tar.gz
ZIP=$DIST/flipside-$version-windows-x86_64.zip
SRC=$DIST/flipside-$version.tar.gz
for f in "$DEB" "$TGZ" "$ZIP" "$SRC"; do
  [ -f "$f" ] || fail "no $(basename "$f") in $DIST; there: $(ls "$DIST")"
done
others=$(ls "$DIST" | grep -vxF -e "$(basename "$DEB")" -e "$(basename "$TGZ")" \
  -e "$(basename "$ZIP")" -e "$(basename "$SRC")")
[ -z "$others" ] || fail "files in $DIST that are no package of version $version: $others"

rm -rf --one-file-system "$WORK"
mkdir -p "$WORK"

# A player's environment in the root: the PATH Debian gives users, a home
# and a state folder of its own (in /tmp, which the file lists leave out).
# as_admin: root's PATH, for apt and dpkg.
in_root() {
  chroot "$ROOT" env -i PATH=${ROOT_PATH:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games} \
    HOME=/tmp/home XDG_STATE_HOME=/tmp/state LANG=C.UTF-8 TERM=dumb "$@"
}
as_admin() { ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin in_root "$@"; }
# Every file and folder of the root with its mode, but for what the system
# keeps of its own state (dpkg's database, logs, caches).
root_files() {
  (cd "$ROOT" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
    -o -path ./run -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/log \
    -o -path ./var/cache/man -o -path ./var/cache/apt -o -path ./var/cache/debconf \
    -o -path ./var/cache/ldconfig \) -prune -o -printf '%p %M\n' | sort)
}
# expect_line WHAT OUTPUT LINE: OUTPUT holds LINE.
expect_line() {
  grep -qxF -- "$3" <<<"$2" || fail "$1: expected \"$3\"; got: $2"
}

if [ "$(id -u)" != 0 ]; then
  # debootstrap and chroot need root.
  [ "${CI:-}" = true ] && fail "the package tests need root"
  echo "not root: the package tests are skipped"
  exit 0
fi

step "the clean Debian root"
"$here/clean_root.sh" "$BUILD/debian-root" || fail "no clean Debian root"
cp -a "$BUILD/debian-root/base" "$ROOT" || fail "could not copy the clean root"
for tool in cc c++ g++ gcc clang; do
  [ -z "$(in_root sh -c "command -v $tool")" ] || fail "the clean root has a compiler: $tool"
done
mkdir -p "$ROOT/tmp/home" "$ROOT/tmp/state"
cp "$RUN" "$ROOT/tmp/won.run"

step "the Linux tarball: $(basename "$TGZ")"
top=flipside-$version-linux-x86_64
listing=$(tar tzf "$TGZ") || fail "tar cannot list $TGZ"
for f in bin/flipside share/man/man6/flipside.6 share/doc/flipside/README.md \
  share/doc/flipside/texts-in-english.txt share/doc/flipside/copyright; do
  grep -qxF "$top/$f" <<<"$listing" || fail "$f is not in the tarball; it holds: $listing"
done
if [ -f "$DEMO" ]; then
  grep -qxF "$top/share/flipside/demo.run" <<<"$listing" || fail "the demo run is not in the tarball's share/flipside"
fi
tar xzf "$TGZ" -C "$ROOT/tmp" || fail "tar cannot unpack $TGZ"
bin=$ROOT/tmp/$top/bin/flipside
# No interpreter and no library asked of the system: any distribution's
# loader and libraries, or none, will do.
readelf -lW "$bin" | grep -q INTERP && fail "the tarball's binary names a dynamic loader"
needed=$(readelf -dW "$bin" | grep NEEDED)
[ -z "$needed" ] || fail "the tarball's binary needs shared libraries: $needed"
# The oldest kernel glibc starts on, from the binary's ABI note: at most
# Linux 4.4 (2016).
kernel=$(file -b "$bin" | sed -n 's/.*for GNU\/Linux \([0-9.]*\).*/\1/p')
[ -n "$kernel" ] && printf '%s\n' "$kernel" 4.4 | sort -CV ||
  fail "the tarball's binary asks for a kernel newer than 4.4: $(file -b "$bin")"
expect_line "the tarball's flipside --version in the clean root" \
  "$(in_root /tmp/$top/bin/flipside --version 2>&1)" "flipside $version"
expect_line "the tarball's flipside --verify in the clean root" \
  "$(in_root /tmp/$top/bin/flipside --verify /tmp/won.run 2>&1)" "$WON"
# In a root that holds nothing but the binary and the run.
mkdir -p "$WORK/empty"
cp "$bin" "$RUN" "$WORK/empty/"
expect_line "the tarball's flipside --verify in an empty root" \
  "$(chroot "$WORK/empty" /flipside --verify /immortal_win.run 2>&1)" "$WON"
# And in a terminal, as a player starts it: the end-to-end scripts that
# start a game and type a wrong code (tmux, on this machine).
for script in play wrong_code; do
  out=$(bash "$src/tests/e2e/$script.sh" "$bin" 2>&1) || fail "tests/e2e/$script.sh with the tarball's binary: $out"
done
rm -rf "$ROOT/tmp/$top"

step "the Debian package: $(basename "$DEB")"
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = flipside ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
[ "$(field Section)" = games ] || fail "section $(field Section), not games"
# Worked out from the binary, not written by hand: the C and C++ libraries
# with the versions the binary needs.
depends=$(field Depends)
for lib in libc6 libstdc++6; do
  sed 's/, /\n/g' <<<"$depends" | grep -q "^$lib (>= [0-9.]*)$" ||
    fail "Depends lacks $lib with a version: $depends"
done
contents=$(dpkg-deb -c "$DEB" | awk '{ print $NF }' | sed 's|^\./|/|')
for f in /usr/games/flipside /usr/share/man/man6/flipside.6.gz /usr/share/doc/flipside/copyright \
  /usr/share/doc/flipside/changelog.gz /usr/share/doc/flipside/texts-in-english.txt; do
  grep -qxF "$f" <<<"$contents" || fail "$f is not in the package; it holds: $contents"
done
# Everything the install rules install is in the package (the manual pages
# compressed), in the same place under /usr.
if [ -f "$BUILD/deb/cmake_install.cmake" ]; then
  installed=$WORK/installed
  cmake --install "$BUILD/deb" --prefix "$installed/usr" >/dev/null || fail "cmake --install of the Debian build"
  while read -r f; do
    case $f in /usr/share/man/*) f=$f.gz ;; esac
    grep -qxF "$f" <<<"$contents" || fail "installed but not in the package: $f"
  done < <(cd "$installed" && find . -type f | sed 's|^\.||')
fi

step "lintian"
lintian_out=$(lintian --fail-on error --display-info --pedantic "$DEB" 2>&1)
lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_out"
[ $lintian_status -eq 0 ] || fail "lintian found errors (status $lintian_status)"

step "install with apt in the clean root"
before=$(root_files)
cp "$DEB" "$ROOT/tmp/"
as_admin apt-get install -y -q -o Dpkg::Use-Pty=0 "/tmp/$(basename "$DEB")" >"$WORK/apt.log" 2>&1 ||
  fail "apt-get install failed: $(tail -20 "$WORK/apt.log")"
[ "$(in_root sh -c 'command -v flipside')" = /usr/games/flipside ] ||
  fail "flipside on the PATH is not /usr/games/flipside: $(in_root sh -c 'command -v flipside')"
expect_line "flipside --version" "$(in_root flipside --version 2>&1)" "flipside $version"
expect_line "flipside --verify" "$(in_root flipside --verify /tmp/won.run 2>&1)" "$WON"
expect_line "man -w flipside" "$(in_root man -w flipside 2>&1)" /usr/share/man/man6/flipside.6.gz
page=$(in_root man -P cat 6 flipside 2>&1)
grep -q "flipside - a side-scrolling action game" <<<"$page" || fail "man flipside shows: $page"
if [ -f "$DEMO" ]; then
  in_root flipside --verify /usr/share/flipside/demo.run >"$WORK/demo.log" 2>&1 ||
    fail "the installed demo run does not verify: $(cat "$WORK/demo.log")"
fi

step "dpkg -r in the clean root"
as_admin dpkg -r flipside >"$WORK/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$WORK/dpkg.log")"
after=$(root_files)
left=$(diff <(echo "$before") <(echo "$after"))
[ -z "$left" ] || fail "the root differs after dpkg -r: $left"

step "the Windows zip: $(basename "$ZIP")"
zipped=$(unzip -Z1 "$ZIP") || fail "unzip cannot list $ZIP"
for f in flipside.exe README.md texts-in-english.txt copyright; do
  grep -qxF "$f" <<<"$zipped" || fail "$f is not at the top of the zip; it holds: $zipped"
done
if [ -f "$DEMO" ]; then
  grep -qxF demo.run <<<"$zipped" || fail "the demo run is not beside flipside.exe in the zip: $zipped"
fi
mkdir -p "$WORK/zip"
unzip -q "$ZIP" -d "$WORK/zip" || fail "unzip cannot unpack $ZIP"
# Under the Windows tests' wine_run.sh, with wine's prefix in the build
# folder; a Unix path is read as one on its drive for /.
wine_run=$(find "$src/tests" -name wine_run.sh | head -1)
[ -n "$wine_run" ] || fail "no wine_run.sh in tests/"
wine() { "$wine_run" "$WORK/zip/flipside.exe" "$@" 2>&1 | tr -d '\r'; }
expect_line "flipside.exe --version under wine" "$(wine --version)" "flipside $version"
expect_line "flipside.exe --verify under wine" "$(wine --verify "$RUN")" "$WON"

step "the source tarball: $(basename "$SRC")"
srcfiles=$(tar tzf "$SRC") || fail "tar cannot list $SRC"
for f in CMakeLists.txt README.md Makefile scripts/setup tests/e2e/data/immortal_win.run; do
  grep -qxF "flipside-$version/$f" <<<"$srcfiles" || fail "$f is not in the source tarball"
done
grep -q "^flipside-$version/build/" <<<"$srcfiles" && fail "the source tarball holds a build folder"

step "done"
ls -l "$DIST"
rm -rf --one-file-system "$WORK"
echo PASS

#!/usr/bin/env bash
# Runs a Windows program under wine, in a wine prefix of the build folder
# (made once, never in $HOME), without wine's debug chatter.
# WINEPREFIX may be set by the caller; by default build/wine/prefix.
set -u
here=$(cd "$(dirname "$0")/../../../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wine/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts while the prefix is made, and no menu
# entries written into the caller's home.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # One maker at a time: tests start in parallel.
  flock "$WINEPREFIX/.lock" bash -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1'
fi
exec wine "$@"

#!/usr/bin/env bash
# same_frames.sh LINUX_FRAME_HASH WINDOWS_FRAME_HASH_EXE: both programs play
# the same seeded runs headless and print their frames' bytes and hashes;
# the Windows one, under wine, must print exactly what the Linux one prints.
set -u
linux=$1 windows=$2
if [ -z "$linux" ] || [ ! -x "$linux" ]; then
  echo "no Linux frame_hash to compare with (FLIPSIDE_LINUX_FRAME_HASH='$linux')" >&2
  exit 1
fi
here=$(dirname "$0")
want=$("$linux") || { echo "the Linux frame_hash failed" >&2; exit 1; }
got=$("$here/wine_run.sh" "$windows" | tr -d '\r') || { echo "the Windows frame_hash failed" >&2; exit 1; }
echo "Linux:"
echo "$want"
echo "Windows:"
echo "$got"
[ "$want" = "$got" ] || { echo "the frames differ" >&2; exit 1; }

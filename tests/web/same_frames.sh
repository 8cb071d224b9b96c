#!/usr/bin/env bash
# same_frames.sh LINUX_FRAME_HASH WASM_FRAME_HASH_JS: both play the same
# seeded runs headless and print their frames' bytes and hashes; the
# WebAssembly one, under node, must print exactly what the Linux one prints.
# Status 77: no web build or no node (outside CI).
set -u
linux=$1 wasm=$2
skip() {
  echo "skipped: $1"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
command -v node >/dev/null 2>&1 || skip "no node (scripts/setup web)"
[ -f "$wasm" ] || skip "no WebAssembly frame_hash at $wasm (make web)"
want=$("$linux") || { echo "the Linux frame_hash failed" >&2; exit 1; }
# emscripten's node programs want the old way of loading their wasm.
got=$(node --no-experimental-fetch "$wasm") || { echo "the WebAssembly frame_hash failed" >&2; exit 1; }
echo "Linux:"
echo "$want"
echo "WebAssembly:"
echo "$got"
[ "$want" = "$got" ] || { echo "the frames differ" >&2; exit 1; }

#!/usr/bin/env bash
# clean_root.sh DIR: makes DIR/base, a minimal Debian root of this machine's
# release (debootstrap --variant=minbase, with man-db so that `man` can be
# asked), once: later calls find it there and return at once. The archive is
# the one this machine's apt sources name for its release. A root is only
# ever complete: it is made beside and renamed when debootstrap succeeded.
set -uo pipefail
dir=$1
base=$dir/base
mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9 # one maker at a time; the others wait and find it made
[ -f "$base/.complete" ] && exit 0

# The release and the archive from the machine's own settings: its codename,
# and the first apt source (one-line or deb822) for that suite.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || { echo "clean_root: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }
mirror=$(
  shopt -s nullglob
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    # One-line: deb [options] URI SUITE COMPONENTS...
    [ -f "$f" ] && awk -v s="$suite" '
      $1 == "deb" { line = $0; sub(/\[[^]]*\]/, "", line); split(line, w); if (w[3] == s) { print w[2]; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    # deb822: paragraphs of fields; the one with Types deb and the suite.
    awk -v s="$suite" '
      function done_par() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " s " ") && uri != "") { print uri; exit } types = suites = uri = "" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { done_par(); next }
      tolower($1) == "types:" { types = substr($0, index($0, ":") + 2) }
      tolower($1) == "suites:" { suites = substr($0, index($0, ":") + 2) }
      tolower($1) == "uris:" { uri = $2 }
      END { done_par() }' "$f"
  done | head -1
)
[ -n "$mirror" ] || { echo "clean_root: no apt source for $suite on this machine" >&2; exit 1; }

rm -rf --one-file-system "$base.new"
start=$SECONDS
echo "clean_root: debootstrap --variant=minbase $suite into $base"
if ! debootstrap --variant=minbase --include=man-db "$suite" "$base.new" "$mirror" >"$dir/debootstrap.log" 2>&1; then
  tail -20 "$dir/debootstrap.log" >&2
  echo "clean_root: debootstrap failed (log: $dir/debootstrap.log)" >&2
  rm -rf --one-file-system "$base.new"
  exit 1
fi
# What apt downloaded is not part of the root.
rm -rf "$base.new"/var/cache/apt/archives/*.deb
touch "$base.new/.complete"
rm -rf --one-file-system "$base"
mv "$base.new" "$base"
echo "clean_root: made in $((SECONDS - start)) s ($(du -sh "$base" | cut -f1))"

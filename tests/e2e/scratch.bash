# Every test that starts the game plays as a newcomer to the machine: HOME and
# the XDG folders point into the test's own scratch folder, so running the
# tests never reads a player's codes nor writes among their kept runs (only
# the last 100 runs not won are kept: a few test runs would push real ones
# out).

# scratch_home DIR: HOME is DIR, the XDG folders their usual places below it.
scratch_home() {
  export HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_STATE_HOME=$1/.local/state \
    XDG_DATA_HOME=$1/.local/share XDG_CACHE_HOME=$1/.cache
}

# The same as assignments for `env -i` (a shell started with nothing else).
scratch_env() {
  printf '%s ' "HOME=$HOME" "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" "XDG_STATE_HOME=$XDG_STATE_HOME" \
    "XDG_DATA_HOME=$XDG_DATA_HOME" "XDG_CACHE_HOME=$XDG_CACHE_HOME"
}

# make_scratch: WORK, a new scratch folder removed at exit, and the home in it.
make_scratch() {
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  scratch_home "$WORK"
}

# Shared by the tests that drive real windows with real key events.

# need_tools WHAT TOOL...: each TOOL must be installed; without one the test
# is skipped (status 77), or fails when CI=true. WHAT names the test.
need_tools() {
  local what=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      if [ "${CI:-}" = true ]; then
        echo "FAIL: $tool is not installed (needed by $what)"
        exit 1
      fi
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# start_xvfb: a virtual X server on a free display, in $WORK; sets XVFB_PID
# and exports DISPLAY. Xvfb picks the display itself and writes its number to
# the descriptor.
start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  # A busy machine can take many seconds to start it: up to 60.
  for _ in $(seq 1200); do
    [ -s "$WORK/display" ] && break
    sleep 0.05
  done
  [ -s "$WORK/display" ] || {
    echo "FAIL: Xvfb did not write its display number within 60 s"
    cat "$WORK/xvfb.log"
    exit 1
  }
  export DISPLAY=":$(head -1 "$WORK/display")"
}

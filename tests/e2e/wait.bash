# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or time is up
# (the end-to-end scripts poll with a deadline instead of sleeping for fixed
# times).
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or time is up
# (the end-to-end scripts poll with a deadline instead of sleeping for fixed
# times). On time up, WAITED names the condition and the limit, for the
# failure message.
WAITED=""
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  WAITED=""
  until "$@"; do
    if ((SECONDS >= deadline)); then
      WAITED="waited ${limit} s for: $*"
      return 1
    fi
    sleep 0.05
  done
}

# at_rest PLACE: a place from runner_place.py is the runner at rest at home:
# its body 2 rows above the ground line, 2 or 3 columns left of home (it
# sways between the two every third frame).
at_rest() { [ "$1" = "2 -2" ] || [ "$1" = "2 -3" ]; }

# Hang-up and a crash signal: the terminal modes come back all the same and
# the exit status tells the signal.
source "$(dirname "$0")/lib.bash"
start_shell
for sig in HUP SEGV; do
  rm -f "$WORK/after"
  run_game
  kill -"$sig" "$(game_pid)"
  expect_end $((128 + $(kill -l "$sig")))
  tm send-keys -t flip "clear" Enter
done
echo PASS

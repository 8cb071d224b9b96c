# player_home.sh setup|check DIR: DIR stands for the home of the player who
# runs the tests; every test is started with HOME and the XDG folders there,
# and each must point them into a scratch folder of its own
# (e2e/scratch.bash) before it starts the game. `setup` makes DIR afresh,
# with a codes file the game refuses to read, so a test that reads a
# player's settings fails; `check`, after every test, fails when anything
# else has appeared in it (a kept run, a folder made).
set -u
what=$1 dir=$2
codes=(.config/flipside/codes config/flipside/codes)
case $what in
  setup)
    rm -rf "$dir"
    for f in "${codes[@]}"; do
      mkdir -p "$(dirname "$dir/$f")"
      # A code with no mode: the game stops at this line.
      printf '# a player'"'"'s codes: no test may read them\n"not read by tests"\n' >"$dir/$f"
    done
    ;;
  check)
    planted=()
    for f in "${codes[@]}"; do planted+=(-e "./$f" -e "./${f%/*}" -e "./${f%%/*}"); done
    extra=$(cd "$dir" && find . -mindepth 1 | grep -vxF "${planted[@]}" | sort)
    if [ -n "$extra" ]; then
      echo "FAIL: the tests wrote into the player's home ($dir):"
      echo "$extra"
      exit 1
    fi
    echo PASS
    ;;
esac

# A seeded run in which a thunder pickup comes in at once: its label and
# its two brackets are drawn in three rows with the brackets over and under
# the middle of the label, two columns wide each. Any later pickup shown the
# same way passes too, so a busy machine that looks late still sees one.
source "$(dirname "$0")/lib.bash"
start_shell
# With seed 131 the second roll of the item schedule brings "﹝雷﹞" on row 9
# in the fourth frame, above the gunners of the wave's pattern.
run_game --seed 131
tm send-keys -t flip "Elk Rope at Sun" Enter
wait_for 30 has_ground || fail "no ground line"

# One capture at a time: the label's row, and the brackets a row above and
# below it, two columns right of the label's first glyph.
aligned() {
  pane | python3 -c '
import sys, unicodedata
def col(line, text):
    i = line.find(text)
    return -1 if i < 0 else sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line[:i])
lines = sys.stdin.read().split("\n")
for r, line in enumerate(lines):
    if r == 0 or r + 1 >= len(lines):
        continue
    for name in "镖火水风雷磁血忍":
        c = col(line, "﹝" + name + "﹞")
        if c >= 0 and col(lines[r - 1], "︹") == c + 2 and col(lines[r + 1], "︺") == c + 2:
            sys.exit(0)
sys.exit(1)
'
}
wait_for 60 aligned || fail "no pickup with its brackets aligned"

kill -TERM "$(game_pid)"
expect_end 143
echo PASS

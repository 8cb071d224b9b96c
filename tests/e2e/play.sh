# A normal game: the code starts it, the playfield and the status lines show,
# space pauses with the prompt at line 4 column 2 of the grid, and SIGTERM
# ends it with the terminal modes restored.
source "$(dirname "$0")/lib.bash"
start_shell
run_game --seed 7
tm send-keys -t flip "hold on 3" Enter
wait_for 30 has_ground || fail "no ground line"
for text in "血量:" "死亡次数:" "级别:" "经验:"; do
  wait_for 30 pane_has "$text" || fail "no status text $text"
done

# The grid is centred: 80x40 puts its top-left cell at row 1, column 10.
top=$(((ROWS - 37) / 2))
left=$(((COLS - 60) / 2))
# (A monster crossing the ground line breaks it for a moment: wait for a
# whole one.)
ground_in_place() { [ "$(ground_row)" = $((top + 20)) ]; }
wait_for 30 ground_in_place || fail "no whole ground line on pane row $((top + 20)) (found on: '$(ground_row)')"

tm send-keys -t flip Space
prompt_at() { [ "$(column_of $((top + 4)) "请按任意键继续")" = $((left + 2)) ]; }
wait_for 30 prompt_at || fail "no pause prompt at line 4, column 2"
# Paused: the status lines stand still.
before=$(pane)
sleep 0.3
[ "$before" = "$(pane)" ] || fail "the screen changed during the pause"
tm send-keys -t flip n
wait_for 30 pane_lacks "请按任意键继续" || fail "the pause prompt stayed after a key"

kill -TERM "$(game_pid)"
expect_end 143
pane_lacks "血量:" || fail "the game's screen is still shown after SIGTERM"
echo PASS

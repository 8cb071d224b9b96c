"""Where the runner is on a screen of text, in any frame the game can show.

Reads a screen (as tmux capture-pane or kitty's get-text give it: one
character per glyph, wide glyphs counted two columns) on standard input, or
each file named, and prints one line per screen, "ROWS COLS": the runner's body row above the ground line (negative
below it, as when the runner hangs underneath) and the body's column from
the runner's home column. It prints "none" when no ground line shows and
"nobody" when the ground line shows but the body does not (only while the
runner flips through the line, or before the first frame).

The body glyph "━" is drawn by the runner alone, in every posture (on top,
underneath, in the air, hovering), in every colour (hurt, poisoned, slowed,
flickering under a power, a whole-field flash) and with every aura around it:
no aura or world object is drawn over it, and nothing else in the game uses
it. The field's left edge is found afresh on every screen, from the ground
line, so a window that changes size does not throw the columns off.
"""
import sys
import unicodedata

FIELD_COLS = 60
GROUND_LINE = 20  # field line of the ground
FIELD_LINES = 37
HOME_CELL = 6  # the runner's home column-cell (two columns each)


def width(c):
    return 2 if unicodedata.east_asian_width(c) in "WF" else 1


def columns(line):
    """(column, character) for each character of a line."""
    col = 0
    for c in line:
        yield col, c
        col += width(c)


def ground_and_left(lines):
    """The ground line's row and the field's left column, or None.

    The ground is the row with the most "=" (objects crossing it break it
    into pieces); the field starts where that row's first glyph stands, as
    the line is drawn from the field's left edge and nothing lives there."""
    best, row = 0, -1
    for r, line in enumerate(lines):
        n = line.count("=")
        if n > best:
            best, row = n, r
    if best < FIELD_COLS // 2:
        return None
    line = lines[row]
    if "=" * FIELD_COLS in line:
        i = line.index("=" * FIELD_COLS)
        return row, sum(width(c) for c in line[:i])
    left = next((col for col, c in columns(line) if c != " "), 0)
    return row, left


def place(text):
    lines = text.split("\n")
    found = ground_and_left(lines)
    if found is None:
        return "none"
    ground, left = found
    home = left + 2 * HOME_CELL
    top = max(0, ground - GROUND_LINE)
    for r in range(top, min(len(lines), top + FIELD_LINES)):
        if r == ground:
            continue
        for col, c in columns(lines[r]):
            if c == "\u2501" and left <= col < left + FIELD_COLS:
                return f"{ground - r} {col - home}"
    return "nobody"


if __name__ == "__main__":
    # runner_place.py [FILE...]: one line per file, or for standard input.
    if len(sys.argv) > 1:
        for name in sys.argv[1:]:
            with open(name, encoding="utf-8") as f:
                print(place(f.read()))
    else:
        print(place(sys.stdin.read()))

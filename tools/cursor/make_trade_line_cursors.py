#!/usr/bin/env python3
"""Writes the three cursors of the K-line chart's trade lines into a folder (the program reads them from
cursor/DealLine/): hover.cur (over a line that can be dragged: the pointer with a line and an up-down mark),
hmove.cur (a line picked up: a horizontal bar with arrows up and down) and hselect.cur (over a handle, or
moving a label along its line: a horizontal bar with arrows left and right). 32 x 32 drawings of our own in
black and white, in the layout of make_grid_move_cursor.py.

Usage: make_trade_line_cursors.py FOLDER"""

import os
import sys

from make_drawing_cursors import arrow_pointer, canvas, outlined_line, put, rows
from make_grid_move_cursor import build


def arrow_head(c, x, y, dx, dy):
    """A filled white head with a black rim, pointing along (dx, dy), tip at (x, y)."""
    for i in range(5):
        for j in range(-i, i + 1):
            px, py = (x - dx * i + (j if dy else 0), y - dy * i + (j if dx else 0))
            put(c, px, py, "k" if abs(j) == i or i == 4 else "w")


def bar(c, y):
    outlined_line(c, [(x, y) for x in range(4, 28)])


def hover():
    c = canvas()
    arrow_pointer(c)
    outlined_line(c, [(x, 24) for x in range(12, 30)])
    outlined_line(c, [(24, y) for y in range(17, 31)])
    arrow_head(c, 24, 16, 0, -1)
    return rows(c), (0, 0)


def move():
    c = canvas()
    bar(c, 15)
    outlined_line(c, [(15, y) for y in range(5, 27)])
    arrow_head(c, 15, 3, 0, -1)
    arrow_head(c, 15, 27, 0, 1)
    return rows(c), (15, 15)


def select():
    c = canvas()
    bar(c, 15)
    outlined_line(c, [(15, y) for y in range(11, 20)])
    arrow_head(c, 2, 15, -1, 0)
    arrow_head(c, 29, 15, 1, 0)
    return rows(c), (15, 15)


CURSORS = {"hover.cur": hover, "hmove.cur": move, "hselect.cur": select}


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    for name, make in CURSORS.items():
        art, hot = make()
        with open(os.path.join(sys.argv[1], name), "wb") as out:
            out.write(build(art, hot))
    return 0


if __name__ == "__main__":
    sys.exit(main())

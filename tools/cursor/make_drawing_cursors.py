#!/usr/bin/env python3
"""Writes the five cursors of the chart drawing layers into a folder: hover.cur (over a drawn object),
hmove.cur (an object picked up), hselect.cur (over an end handle), herase.cur (the eraser over an object) and
hdraw.cur (a drawing tool armed). 32 x 32 drawings of our own in black and white, in the layout of
make_grid_move_cursor.py.

Usage: make_drawing_cursors.py FOLDER"""

import os
import sys

from make_grid_move_cursor import build


def canvas():
    return [["."] * 32 for _ in range(32)]


def rows(c):
    return ["".join(r) for r in c]


def put(c, x, y, ch):
    if 0 <= x < 32 and 0 <= y < 32:
        c[y][x] = ch


def outlined_line(c, points):
    """White pixels with a black border around them."""
    for x, y in points:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if c[y + dy][x + dx] == ".":
                    put(c, x + dx, y + dy, "k")
    for x, y in points:
        put(c, x, y, "w")


POINTER = [
    "k...........",
    "kk..........",
    "kwk.........",
    "kwwk........",
    "kwwwk.......",
    "kwwwwk......",
    "kwwwwwk.....",
    "kwwwwwwk....",
    "kwwwwwwwk...",
    "kwwwwwwwwk..",
    "kwwwwwwwwwk.",
    "kwwwwwwkkkkk",
    "kwwwkwwk....",
    "kwwk.kwwk...",
    "kwk..kwwk...",
    "kk....kwwk..",
    "k.....kwwk..",
    ".......kwwk.",
    ".......kkk..",
]


def arrow_pointer(c):
    """The usual pointer, tip at (0, 0)."""
    for y, row in enumerate(POINTER):
        for x, ch in enumerate(row):
            if ch != ".":
                put(c, x, y, ch)


def hover():
    c = canvas()
    arrow_pointer(c)
    # A slanted line stroke beside the pointer: "a drawn object".
    outlined_line(c, [(14 + i, 28 - i) for i in range(14)])
    return rows(c), (0, 0)


def cross_arrows(c):
    outlined_line(c, [(15, y) for y in range(3, 28)] + [(x, 15) for x in range(3, 28)])
    for i in range(1, 5):
        for x in (15 - i, 15 + i):
            put(c, x, 3 + i, "w")
            put(c, x, 27 - i, "w")
        for y in (15 - i, 15 + i):
            put(c, 3 + i, y, "w")
            put(c, 27 - i, y, "w")


def move():
    c = canvas()
    cross_arrows(c)
    return rows(c), (15, 15)


def select():
    c = canvas()
    outlined_line(c, [(15, y) for y in range(2, 29) if abs(y - 15) > 4] +
                  [(x, 15) for x in range(2, 29) if abs(x - 15) > 4])
    for i in range(10, 21):
        for j in (10, 20):
            put(c, i, j, "k")
            put(c, j, i, "k")
    for i in range(11, 20):
        for j in range(11, 20):
            put(c, i, j, "w")
    return rows(c), (15, 15)


def erase():
    c = canvas()
    # An eraser block lying at 45 degrees, its rubber end (black) at the bottom left.
    cx, cy = 15, 16
    for y in range(32):
        for x in range(32):
            u = (x - cx) - (y - cy)  # along the block, towards the top right
            v = (x - cx) + (y - cy)  # across it
            if abs(u) <= 16 and abs(v) <= 6:
                edge = abs(u) >= 15 or abs(v) >= 5
                put(c, x, y, "k" if edge or u < -6 else "w")
    return rows(c), (10, 26)


def draw():
    c = canvas()
    outlined_line(c, [(15, y) for y in range(4, 27) if abs(y - 15) > 1] +
                  [(x, 15) for x in range(4, 27) if abs(x - 15) > 1])
    put(c, 15, 15, "k")
    # A small pencil at the lower right.
    outlined_line(c, [(20 + i, 28 - i) for i in range(9)])
    return rows(c), (15, 15)


CURSORS = {"hover.cur": hover, "hmove.cur": move, "hselect.cur": select, "herase.cur": erase, "hdraw.cur": draw}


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

#!/usr/bin/env python3
"""Writes the grid's row-drag cursor, cursor/hGridMove.cur: a 32 x 32 cursor of our own drawing, a white
hand-held row bar with a black outline and an up and a down arrow, hot spot at the bar's centre.

Usage: make_grid_move_cursor.py OUTPUT.cur
The file is the Windows .cur layout: the icon directory (type 2, one image, hot spot), then one 32-bit
bottom-up DIB image with its 1-bit AND mask."""

import struct
import sys

SIZE = 32
HOT_X, HOT_Y = 15, 15

# '.' transparent, 'k' black, 'w' white.
ART = [
    "...............k................",
    "..............kwk...............",
    ".............kwwwk..............",
    "............kwwwwwk.............",
    "...........kwwwwwwwk............",
    "..........kkkkwwwkkkk...........",
    ".............kwwwk..............",
    ".............kwwwk..............",
    ".............kwwwk..............",
    "................................",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkk...",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "..kwkkkwkkkkkwkkkkkwkkkkkkwwk...",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "..kwkkkkwkkkkwkkkkkkwkkkkkwwk...",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "..kwkkkwkkkkkkwkkkkwkkkkkkwwk...",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkk...",
    "................................",
    ".............kwwwk..............",
    ".............kwwwk..............",
    ".............kwwwk..............",
    "..........kkkkwwwkkkk...........",
    "...........kwwwwwwwk............",
    "............kwwwwwk.............",
    ".............kwwwk..............",
    "..............kwk...............",
    "...............k................",
    "................................",
    "................................",
    "................................",
]


def build(art=ART, hot=(HOT_X, HOT_Y)) -> bytes:
    """The .cur bytes of a 32 x 32 drawing ('.' transparent, 'k' black, 'w' white) with its hot spot."""
    assert len(art) == SIZE and all(len(row) == SIZE for row in art)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(art):  # DIB rows are stored bottom-up
        bits = 0
        for x, ch in enumerate(row):
            if ch == ".":
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)  # AND mask 1: the screen shows through
            elif ch == "k":
                xor += bytes((0, 0, 0, 255))
            else:
                xor += bytes((255, 255, 255, 255))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(build())
    return 0


if __name__ == "__main__":
    sys.exit(main())

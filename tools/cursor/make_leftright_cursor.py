#!/usr/bin/env python3
"""Writes the charts' horizontal-drag cursor, cursor/hLeftright.cur: a 32 x 32 cursor of our own drawing, a white
double arrow pointing left and right with a black outline and a short upright bar through its middle, hot spot at
the centre. Shown over the time and date axes of the charts, which drag the chart sideways.

Usage: make_leftright_cursor.py OUTPUT.cur"""

import sys

from make_grid_move_cursor import build

ART = [
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..............kkkk..............",
    "..............kwwk..............",
    ".......k......kwwk......k.......",
    "......kk......kwwk......kk......",
    ".....kwk......kwwk......kwk.....",
    "....kwwkkkkkkkkwwkkkkkkkkwwk....",
    "...kwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwwwwwwwwwwwwwwk...",
    "....kwwkkkkkkkkwwkkkkkkkkwwk....",
    ".....kwk......kwwk......kwk.....",
    "......kk......kwwk......kk......",
    ".......k......kwwk......k.......",
    "..............kwwk..............",
    "..............kkkk..............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(build(ART, (15, 15)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

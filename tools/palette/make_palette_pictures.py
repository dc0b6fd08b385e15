#!/usr/bin/env python3
"""Writes the SVG sources of the drawing-tool palette's pictures into res/img/ and prints the "file" lines that
res/drawing.res holds for them.

Each picture is 20 x 20 (the close box 11 x 11) in two frames, normal and pressed, for the white and the black
theme. The figures use one stroke width and the palette of docs/resources.md: ink on a transparent ground when
normal, gold ink on a raised face with a border when pressed.

Run from the repository root: tools/palette/make_palette_pictures.py
"""

import os

THEMES = {
    "white": {"ink": "#2B3A4A", "face": "#E2E6EA", "border": "#9AA5B1", "accent": "#C8A040"},
    "black": {"ink": "#E2E6EA", "face": "#343A42", "border": "#4A525C", "accent": "#C8A040"},
}
STROKE = 1.5


def line(x1, y1, x2, y2, dash=False):
    extra = ' stroke-dasharray="2 1.5"' if dash else ""
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{extra}/>'


def path(d):
    return f'<path d="{d}"/>'


def arrow(angle):
    # A thick arrow pointing up, rotated about the centre.
    return (f'<g transform="rotate({angle} 10 10)"><path d="M10 3 L15.5 9 L12 9 L12 17 L8 17 L8 9 L4.5 9 Z" '
            f'fill="INK"/></g>')


FIGURES = {
    31: [line(2, 17, 18, 3)],
    32: [line(4, 15, 16, 5), '<circle cx="4" cy="15" r="1.6" fill="INK"/>', '<circle cx="16" cy="5" r="1.6" fill="INK"/>'],
    33: [line(2, 12, 12, 3), line(8, 17, 18, 8)],
    34: [line(2, 10, 18, 10)],
    35: [line(10, 2, 10, 18)],
    36: ['<rect x="3.5" y="5.5" width="13" height="9"/>'],
    37: [line(2, 15, 18, 5), line(2, 11, 18, 1, True), line(2, 19, 18, 9, True)],
    38: [line(2, 14, 12, 8), line(2, 10, 12, 4), line(2, 18, 12, 12), line(12, 8, 18, 4.5, True)],
    39: ['<g transform="rotate(-40 10 10)"><rect x="5" y="6.5" width="10" height="7"/>'
         '<line x1="9" y1="6.5" x2="9" y2="13.5"/></g>', line(3, 17.5, 17, 17.5)],
    40: [line(4, 4, 16, 16), line(16, 4, 4, 16)],
    50: [line(3, 17, 17, 3), line(3, 17, 9, 17, True)],
    51: [line(3, 3, 17, 17), line(3, 3, 9, 3, True)],
    52: [path("M2 10 C4 2, 7 2, 10 10 S16 18, 18 10")],
    53: [path("M3 16 A8 8 0 0 1 17 16")],
    54: [line(3, 17, 17, 3), line(3, 17, 17, 8), line(3, 17, 17, 12.5)],
    55: [line(3, 17, 10, 2), line(3, 17, 17, 3), line(3, 17, 18, 10), line(3, 17, 18, 14), line(3, 17, 14, 2)],
    56: [line(2, 3, 18, 3), line(2, 7.5, 18, 7.5, True), line(2, 10.5, 18, 10.5, True), line(2, 13, 18, 13, True),
         line(2, 17, 18, 17)],
    57: [line(2, 3, 18, 3), line(2, 7.7, 18, 7.7, True), line(2, 12.3, 18, 12.3, True), line(2, 17, 18, 17)],
    58: [line(2, 3, 18, 3), line(2, 6, 18, 6, True), line(2, 8.5, 18, 8.5, True), line(2, 11, 18, 11, True),
         line(2, 14, 18, 14, True), line(2, 17, 18, 17)],
    59: [line(3, 3, 3, 17), line(8, 3, 8, 17), line(13, 3, 13, 17), line(18, 3, 18, 17)],
    60: [line(2, 3, 2, 17), line(4, 3, 4, 17, True), line(7, 3, 7, 17, True), line(11, 3, 11, 17, True),
         line(18, 3, 18, 17, True)],
    61: ['<rect x="3" y="4" width="14" height="13"/>', line(3, 8, 17, 8), line(7.7, 8, 7.7, 17, True),
         line(12.3, 8, 12.3, 17, True), line(3, 12.5, 17, 12.5, True)],
    70: [arrow(0)],
    71: [arrow(45)],
    72: [arrow(-45)],
    73: [path("M4 4 L16 4 M10 4 L10 17 M7 17 L13 17")],
    74: [arrow(180)],
    75: [arrow(135)],
    76: [arrow(-135)],
}


def svg(size, body, theme, pressed):
    colours = THEMES[theme]
    ink = colours["accent"] if pressed else colours["ink"]
    ground = ""
    if pressed:
        ground = (f'<rect x="0.75" y="0.75" width="{size - 1.5}" height="{size - 1.5}" rx="2" '
                  f'fill="{colours["face"]}" stroke="{colours["border"]}" stroke-width="{STROKE}"/>')
    text = "".join(body).replace("INK", ink)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">'
            f'{ground}<g fill="none" stroke="{ink}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'stroke-linejoin="round">{text}</g></svg>\n')


def main():
    out = os.path.join("res", "img")
    lines = []
    pictures = [(f"tool-{n}", 20, FIGURES[n]) for n in sorted(FIGURES)]
    pictures.append(("close-11x11", 11, [line(2.5, 2.5, 8.5, 8.5), line(8.5, 2.5, 2.5, 8.5)]))
    for theme in THEMES:
        for name, size, body in pictures:
            frames = []
            for pressed in (False, True):
                file = f"palette-{name}-{theme}-{int(pressed)}.svg"
                with open(os.path.join(out, file), "w", encoding="utf-8") as f:
                    f.write(svg(size, body, theme, pressed))
                frames.append(file)
            lines.append(f"file img/{theme}/{name}.png {size} {size} {' '.join(frames)}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()

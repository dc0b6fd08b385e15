#!/usr/bin/env python3
"""Writes the traditional-Chinese text table from the simplified one.

    tools/texts/make-big5.py            # rewrites runtime/files/lang/langBig5.txt
    tools/texts/make-big5.py --check    # exits 1 when the checked-in table differs from a fresh one

The simplified table (langGB.txt) is converted phrase by phrase with OpenCC's Taiwan configuration (s2twp:
Taiwan characters and vocabulary, e.g. 伺服器, 帳戶, 登入, 預設, 網路). Then two lists of our own apply:
  big5-words.txt      words the conversion gets wrong for a trading program, replaced everywhere
  big5-overrides.txt  whole texts (by number) and menu items (by menu and command id) that stay as written
Needs the `opencc` command (Debian package opencc); the build itself only reads the checked-in result.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LANG = os.path.join(HERE, "..", "..", "runtime", "files", "lang")
SOURCE = os.path.join(LANG, "langGB.txt")
TARGET = os.path.join(LANG, "langBig5.txt")
WORDS = os.path.join(HERE, "big5-words.txt")
OVERRIDES = os.path.join(HERE, "big5-overrides.txt")

HEADER = ["# Texts and menus by number: traditional Chinese.",
          "# Generated from langGB.txt by tools/texts/make-big5.py: edit langGB.txt or the lists beside that script."]


def data_lines(path):
    with open(path, encoding="utf-8-sig") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if line.strip() and not line.lstrip().startswith("#"):
                yield number, line


def read_words():
    words = []
    for number, line in data_lines(WORDS):
        parts = line.split("\t")
        if len(parts) != 2 or not parts[0]:
            sys.exit(f"{WORDS}:{number}: expected 'converted<TAB>wanted'")
        words.append((parts[0], parts[1]))
    # Longer words first, so that a short word never breaks up a longer one.
    return sorted(words, key=lambda w: -len(w[0]))


def read_overrides():
    """Keys: ('s', number) for a string, ('m', menu, id) for a menu item; values: the text."""
    overrides = {}
    section = None
    for number, line in data_lines(OVERRIDES):
        head = re.fullmatch(r"\[(strings|menu (\d+))\]", line.strip())
        if head:
            section = ("s",) if head.group(1) == "strings" else ("m", int(head.group(2)))
            continue
        parts = line.strip(" ").split("\t")
        if section == ("s",) and len(parts) == 2 and parts[0].isdigit():
            overrides[("s", int(parts[0]))] = parts[1]
        elif section and section[0] == "m" and len(parts) == 3 and parts[0] == "ITEM" and parts[1].isdigit():
            overrides[("m", section[1], int(parts[1]))] = parts[2]
        else:
            sys.exit(f"{OVERRIDES}:{number}: not a [strings] entry or a menu ITEM")
    return overrides


def convert(text):
    done = subprocess.run(["opencc", "-c", "s2twp.json"], input=text, capture_output=True, text=True, check=True)
    return done.stdout


def build():
    with open(SOURCE, encoding="utf-8-sig") as f:
        source = f.read().splitlines()
    converted = convert("\n".join(source) + "\n").splitlines()
    if len(converted) != len(source):
        sys.exit("opencc changed the number of lines")
    words = read_words()
    overrides = read_overrides()
    used = set()
    out = list(HEADER)
    menu = None
    for index, (original, line) in enumerate(zip(source, converted)):
        stripped = original.strip()
        if index == 0 and stripped.startswith("#"):
            continue  # the source's title line; ours is above
        head = re.fullmatch(r"\[(strings|menu (\d+))\]", stripped)
        if head:
            menu = int(head.group(2)) if head.group(2) else None
        if head or not stripped or stripped.startswith("#"):
            out.append(original)
            continue
        for wrong, right in words:
            line = line.replace(wrong, right)
        fields = line.split("\t")
        if menu is None and len(fields) >= 2 and fields[0].isdigit():
            key = ("s", int(fields[0]))
            if key in overrides:
                line = fields[0] + "\t" + overrides[key]
                used.add(key)
        elif menu is not None and fields[0].strip() == "ITEM" and len(fields) >= 3 and fields[1].isdigit():
            key = ("m", menu, int(fields[1]))
            if key in overrides:
                fields[2] = overrides[key]
                line = "\t".join(fields)
                used.add(key)
        out.append(line)
    unused = set(overrides) - used
    if unused:
        sys.exit(f"overrides for entries langGB.txt does not have: {sorted(unused)}")
    return "\n".join(out) + "\n"


def main():
    table = build()
    if "--check" in sys.argv[1:]:
        with open(TARGET, encoding="utf-8") as f:
            if f.read() != table:
                print("langBig5.txt is out of date: run tools/texts/make-big5.py", file=sys.stderr)
                return 1
        return 0
    with open(TARGET, "w", encoding="utf-8") as f:
        f.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main())

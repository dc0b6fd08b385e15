#!/usr/bin/env bash
# Fails when a file under src/ includes from a floor above its own, or when a folder of src/ stands on no floor.
# The floors are listed in tools/ci/layers.txt.
set -u
cd "$(dirname "$0")/../.."
python3 - tools/ci/layers.txt <<'PY'
import os, re, sys

floors = {}  # folder under src/ -> floor number, bottom 0
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.split("#", 1)[0].strip()
    if not line:
        continue
    name, folders = line.split(":", 1)
    level = len(set(floors.values()))
    for folder in folders.split():
        floors[folder] = level
names = [l.split(":", 1)[0].strip() for l in open(sys.argv[1], encoding="utf-8")
         if l.split("#", 1)[0].strip()]

def floor_of(folder):
    # The longest listed folder that holds this one.
    parts = folder.split("/")
    for n in range(len(parts), 0, -1):
        key = "/".join(parts[:n])
        if key in floors:
            return floors[key]
    return None

problems = []
for entry in sorted(os.listdir("src")):
    if os.path.isdir(os.path.join("src", entry)) and floor_of(entry) is None:
        problems.append(f"src/{entry}/ stands on no floor of tools/ci/layers.txt")

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
for root, _, files in os.walk("src"):
    folder = os.path.relpath(root, "src")
    own = floor_of(folder)
    if own is None:
        continue
    for name in sorted(files):
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(root, name)
        for number, text in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
            m = include.match(text)
            if not m or "/" not in m.group(1) or not os.path.isfile(os.path.join("src", m.group(1))):
                continue
            target = floor_of(os.path.dirname(m.group(1)))
            if target is not None and target > own:
                problems.append(f"{path}:{number}: {names[own]} includes {m.group(1)} from {names[target]}")

if problems:
    print("Includes from a higher floor (tools/ci/layers.txt):")
    print("\n".join(problems))
    sys.exit(1)
print("layers check: ok")
PY

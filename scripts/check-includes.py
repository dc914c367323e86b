#!/usr/bin/python3
"""Usage: check-includes.py [--draw] [SRC_DIR]

Checks that the includes between the source folders run one way: each folder includes only
itself and the folders below it in this order, highest first,

    app > window > platform > platform/dialogs > platform/desktop > platform/controls > core

(the platform's top holds the application, the form and the conversions; the dialogs stand on
the window system's parts and the controls, the window system's parts on the controls' drawing).
An include that runs upwards is printed with its file and line, and the exit status is 1.
With --draw it prints the drawing: each folder's includes of the others, with their counts.
SRC_DIR defaults to src/ beside this script's folder.
"""

import re
import sys
from collections import Counter
from pathlib import Path

ORDER = ["app", "window", "platform", "platform/dialogs", "platform/desktop", "platform/controls", "core"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path, src):
    folder = path.parent.relative_to(src).as_posix()
    return folder if folder in ORDER else None


def main(argv):
    if "--help" in argv or "-h" in argv:
        print(__doc__.strip())
        return 0
    draw = "--draw" in argv
    rest = [a for a in argv if a != "--draw"]
    src = Path(rest[0]) if rest else Path(__file__).resolve().parent.parent / "src"
    edges, faults = Counter(), []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        room = room_of(path, src)
        if room is None:
            faults.append("%s: in no folder of the order" % path)
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            # A bare name is a file beside this one; a path starts at src/.
            target = path.parent / name if (path.parent / name).is_file() else src / name
            if not target.is_file():
                continue  # a generated header (the build's own) or one from outside
            to = room_of(target.resolve(), src.resolve())
            if to is None or to == room:
                continue
            edges[(room, to)] += 1
            if ORDER.index(to) < ORDER.index(room):
                line = text.count("\n", 0, match.start()) + 1
                faults.append("%s:%d: %s includes %s, above it" % (path, line, room, name))
    if draw:
        for (start, end), count in sorted(edges.items(), key=lambda e: (ORDER.index(e[0][0]), ORDER.index(e[0][1]))):
            print("%-18s -> %-18s %3d" % (start, end, count))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

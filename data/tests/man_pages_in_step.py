#!/usr/bin/env python3
"""The English and the Russian manual page of the game say the same: the same sections in the
same order, the same items (.TP) in each, the same exit statuses and the same stake notations.

Usage: man_pages_in_step.py ENGLISH RUSSIAN"""
import re
import sys


def sections(path):
    """[(title, [item tags], body)] of a page, in order: an item's tag is the line after .TP."""
    found = []
    lines = open(path, encoding="utf-8").read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            found.append((line[4:].strip('"'), [], []))
        elif found:
            found[-1][2].append(line)
            if line == ".TP" and i + 1 < len(lines):
                found[-1][1].append(lines[i + 1])
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    english, russian = (sections(p) for p in sys.argv[1:])
    faults = []
    if len(english) != len(russian):
        faults.append("%d sections in English (%s), %d in Russian (%s)" % (
            len(english), [s[0] for s in english], len(russian), [s[0] for s in russian]))
    for (en_title, en_items, en_body), (ru_title, ru_items, ru_body) in zip(english, russian):
        if len(en_items) != len(ru_items):
            faults.append("%s / %s: %d items against %d" % (en_title, ru_title, len(en_items), len(ru_items)))
        if en_title == "EXIT STATUS" and en_items != ru_items:
            faults.append("exit statuses %s in English, %s in Russian" % (en_items, ru_items))
        # Literal notations (bold words that are not prose) must stand in both: "$", "0x", "abc".
        bold = lambda body: {w for l in body for w in re.findall(r"^\.BR? (\S+)", l) if not re.search(r"[^\x00-\x7f]", w)}
        missing = bold(en_body) ^ bold(ru_body)
        if en_title not in ("NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "OPTIONS") and missing:
            faults.append("%s / %s: only one page has %s" % (en_title, ru_title, sorted(missing)))
    for fault in faults:
        print("man_pages_in_step: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

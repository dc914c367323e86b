#!/usr/bin/python3
"""Keeps the JSON sheet whole: runs the tool with the same options as text and with --json, and
checks that every number the text sheet shows is one of the document's numbers, as the text
rounds it (or a fixed number of the sheet's prose, listed below).

Usage: check_json.py TOOL [OPTIONS...]   (prints the numbers missing; exit status 1 if any)
"""

import json
import re
import subprocess
import sys

NUMBER = re.compile(r"(?<![\w.^/(+])-?\d+(?:\.\d+)?(?:e[-+]\d+)?(?![\w^])")
# Numbers of the sheet's prose, not figures: "+-4 standard errors", "1 in 9", "2^32 / n" ...
PROSE = {"0", "1", "2", "4", "5", "9", "10", "20", "32", "50", "90", "100", "111", "222", "1e-9",
         "1000", "-1", "-111", "-222"}
FORMATS = ["%.0f", "%.2f", "%.6f", "%.9f", "%.12f", "%.6g", "%.9g", "%.3e", "%.2e"]


def numbers_of(document):
    found = set()

    def walk(value):
        if isinstance(value, bool) or value is None:
            return
        if isinstance(value, (int, float)):
            for shown in (value, 100 * value):  # "69.44 coins back for every 100 played"
                found.update(pattern % shown for pattern in FORMATS)
            if isinstance(value, int):
                found.add(str(value))
        elif isinstance(value, dict):
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)

    walk(document)
    return found


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    tool, options = argv[0], argv[1:]
    text = subprocess.run([tool] + options, capture_output=True, text=True, timeout=300).stdout
    result = subprocess.run([tool] + options + ["--json"], capture_output=True, text=True, timeout=300)
    document = json.loads(result.stdout)  # one document, nothing after it
    known = numbers_of(document)
    missing = []
    for line in text.splitlines():
        if re.search(r"exact analysis: |threads, [0-9.]+ s", line):
            continue  # times and threads of this run
        for number in NUMBER.findall(line):
            if number not in known and number not in PROSE:
                missing.append((number, line.strip()))
    for number, line in missing:
        print("not in the JSON sheet: %s  (in: %s)" % (number, line))
    if result.returncode != subprocess.run([tool] + options, capture_output=True).returncode:
        print("the exit status differs between text and JSON")
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

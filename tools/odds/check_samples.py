#!/usr/bin/python3
"""Keeps the sample output on the odds tool's page true: runs every command shown in a ```text
block as "$ build/dev/tolmi-odds ARGS" with the built tool and compares what it prints with the
lines below the command. Times and thread counts depend on the machine; the page shows them as
"…" and the check reads them so.

Usage: check_samples.py PAGE TOOL   (prints the differences; exit status 1 if there are any)
"""

import difflib
import re
import shlex
import subprocess
import sys

COMMAND = "$ build/dev/tolmi-odds"
MACHINE_FIGURES = [
    (re.compile(r"exact analysis: [0-9.]+ s"), "exact analysis: … s"),
    (re.compile(r"\d+ threads, [0-9.]+ s \([0-9.e+-]+ throws/s\)"), "… threads, … s (… throws/s)"),
]


def samples(page):
    """(arguments, expected lines) for each sample block of the page."""
    found = []
    block = None
    for line in page.splitlines():
        if block is None:
            if line.strip() == "```text":
                block = []
        elif line.strip() == "```":
            if block and block[0].startswith(COMMAND):
                found.append((shlex.split(block[0][len(COMMAND):]), block[1:]))
            block = None
        else:
            block.append(line)
    return found


def masked(text):
    for pattern, replacement in MACHINE_FIGURES:
        text = pattern.sub(replacement, text)
    return text


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    page_path, tool = argv
    with open(page_path, encoding="utf-8") as page:
        blocks = samples(page.read())
    if not blocks:
        print("%s: no sample blocks starting with '%s'" % (page_path, COMMAND), file=sys.stderr)
        return 1
    stale = 0
    for arguments, expected in blocks:
        result = subprocess.run([tool] + arguments, capture_output=True, text=True, timeout=120)
        actual = masked(result.stdout).rstrip("\n").splitlines()
        expected = [line for line in expected]
        while expected and expected[-1] == "":
            expected.pop()
        if actual != expected:
            stale += 1
            print("%s: the sample of 'tolmi-odds %s' is stale:" % (page_path, " ".join(arguments)))
            sys.stdout.writelines(line + "\n" for line in
                                  difflib.unified_diff(expected, actual, "page", "tool", lineterm="", n=1))
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Sums up the test results ctest wrote (JUnit XML) for each build, and shows the output of every
test that failed.

Usage: test_summary.py NAME=RESULTS.xml[:SECONDS] ...   (exit status 1 if a test failed)
"""

import sys
import xml.etree.ElementTree as ElementTree


def main(argv):
    if argv[:1] in (["--help"], ["-h"]):
        print(__doc__.strip())
        return 0
    rows = []
    failures = []
    for argument in argv:
        name, _, rest = argument.partition("=")
        path, _, seconds = rest.partition(":")
        try:
            cases = ElementTree.parse(path).getroot().findall("testcase")
        except (OSError, ElementTree.ParseError):
            rows.append((name, None, seconds))
            continue
        counts = {"run": 0, "fail": 0, "notrun": 0}
        for case in cases:
            status = case.get("status", "run")
            if case.find("failure") is not None:
                status = "fail"
            elif case.find("skipped") is not None:
                status = "notrun"
            counts[status if status in counts else "run"] += 1
            if status == "fail":
                failures.append((name, case.get("name"), case.findtext("system-out") or ""))
        rows.append((name, (len(cases), counts["run"], counts["fail"], counts["notrun"]), seconds))

    for build, test, output in failures:
        print("==== %s: %s failed; its output:" % (build, test))
        print(output.rstrip())
    print("%-6s %6s %7s %7s %8s %8s" % ("build", "tests", "passed", "failed", "skipped", "time"))
    failed = bool(failures)
    for name, counts, seconds in rows:
        time_text = "%.0f s" % float(seconds) if seconds else ""
        if counts is None:
            print("%-6s  no test results (the build or configure step failed)  %s" % (name, time_text))
            failed = True
        else:
            print("%-6s %6d %7d %7d %8d %8s" % ((name,) + counts + (time_text,)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

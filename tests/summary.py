#!/usr/bin/env python3
"""The closing lines of a test run: how many tests were skipped and why, read
from ctest's JUnit file, then one plain "passed, failed, skipped" line.

    tests/summary.py BUILD_DIR/ctest.xml
"""
import collections
import os
import re
import sys
import xml.etree.ElementTree as ET

DATA = "no reference data: "


def reason(output):
    """GoogleTest's skip message (the line after "FILE:LINE: Skipped"), else the last line printed."""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for i, line in enumerate(lines[:-1]):
        if line.endswith(": Skipped"):
            return lines[i + 1]
    return lines[-1] if lines else "no reason given"


def shared_folder(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("CORV_SHARED:"):
                    return os.path.normpath(line.split("=", 1)[1].strip())
    except OSError:
        pass
    return "../shared"


def main():
    path = sys.argv[1]
    try:
        suite = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        print(f"tests: no results to summarise ({e})")
        return 1
    cases = suite.iter("testcase")
    total = failed = 0
    reasons = collections.Counter()
    for case in cases:
        total += 1
        if case.find("failure") is not None or case.get("status") == "fail":
            failed += 1
        elif case.find("skipped") is not None:
            reasons[reason(case.findtext("system-out") or "")] += 1
    skipped = sum(reasons.values())
    if skipped:
        data = collections.Counter({r[len(DATA):]: n for r, n in reasons.items() if r.startswith(DATA)})
        parts = []
        if data:
            first, *rest = data.most_common()
            inner = ", ".join([f"{first[0]} ({first[1]} tests)"] + [f"{what} ({n})" for what, n in rest])
            parts.append(f"{sum(data.values())} need reference data that {shared_folder(os.path.dirname(path))} lacks: {inner}")
        parts += [f"{n} {r}" for r, n in reasons.most_common() if not r.startswith(DATA)]
        print(f"skipped {skipped} of {total} tests: " + "; ".join(parts) +
              " (docs/development.md says where to get it)")
    else:
        print(f"skipped none of {total} tests")
    print(f"tests: {total - failed - skipped} passed, {failed} failed, {skipped} skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Closes a test run: every skipped test with its reason, the slowest tests,
and one line of counts.

    scripts/test-summary.py CONSOLE_LOG LAST_TEST_LOG

CONSOLE_LOG is what ctest printed (its status lines say which tests were
skipped: its LastTest.log calls them passed); LAST_TEST_LOG is ctest's
Testing/Temporary/LastTest.log, whose output of each test gives the reasons.
A skip is a whole CTest test skipped (its last line of output says why) or a
QtTest function of a test that ran ("SKIP   : Class::function(row) why").
Functions that only a child of their own test runs ("child only: ...") are
no tests of their own and are left out.

The last line reads "tests: P passed, F failed, S skipped" (whole CTest
tests; a skipped one is not counted as passed there).
"""

import re
import sys

STATUS = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(\*\*\*)?(.+?)\s+([\d.]+) sec\s*$")
QT_SKIP = re.compile(r"^SKIP\s*:\s*(\S+?::\S+?\(.*?\))\s*(.*)$")
CHILD_ONLY = "child only:"


def statuses(console):
    """name -> (status, seconds) from ctest's status lines."""
    found = {}
    with open(console, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = STATUS.match(line)
            if m:
                found[m.group(1)] = (m.group(3).strip(), float(m.group(4)))
    return found


def outputs(last_test_log):
    """name -> the test's output lines, from LastTest.log."""
    found = {}
    name = None
    lines = None
    try:
        f = open(last_test_log, encoding="utf-8", errors="replace")
    except OSError:
        return found
    with f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^\d+/\d+ Test: (.+)$", line)
            if m:
                name = m.group(1)
                lines = None
                continue
            if name is None:
                continue
            if lines is None:
                if line == "Output:":
                    lines = []
                continue
            if line == "<end of output>":
                found[name] = [l for l in lines if not set(l) <= {"-"} or l == ""]
                name = None
                lines = None
                continue
            lines.append(line)
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    status = statuses(sys.argv[1])
    output = outputs(sys.argv[2])

    skipped = []
    for name in sorted(status):
        kind = status[name][0]
        if kind == "Skipped":
            said = [l.strip() for l in output.get(name, []) if l.strip()]
            skipped.append((name, said[-1] if said else "(the test said nothing)"))
    functions = []
    for name in sorted(output):
        for line in output[name]:
            m = QT_SKIP.match(line)
            if m and not m.group(2).startswith(CHILD_ONLY):
                functions.append((name, m.group(1), m.group(2) or "(no reason given)"))

    if status:
        slowest = sorted(status.items(), key=lambda item: -item[1][1])[:10]
        print("\nSlowest tests:")
        for name, (_, seconds) in slowest:
            print(f"  {seconds:8.1f} s  {name}")

    print(f"\nSkipped tests ({len(skipped)}) and test functions ({len(functions)}):")
    if not skipped and not functions:
        print("  none")
    for name, why in skipped:
        print(f"  {name}: {why[:300]}")
    for name, function, why in functions:
        print(f"  {name} {function}: {why[:300]}")

    failed = sum(1 for kind, _ in status.values() if kind not in ("Passed", "Skipped"))
    passed = sum(1 for kind, _ in status.values() if kind == "Passed")
    print(f"tests: {passed} passed, {failed} failed, {len(skipped)} skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main())

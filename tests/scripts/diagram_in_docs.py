#!/usr/bin/env python3
"""The layer picture in docs/ARCHITECTURE.md is what
scripts/check-layers.py --diagram prints for the tree as it is.

Usage: diagram_in_docs.py <source root>
"""

import difflib
import os
import re
import subprocess
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    with open(os.path.join(root, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("\n## Layers"):]
    block = re.search(r"^```\n(.*?)^```$", section, re.S | re.M)
    if not block:
        sys.exit("docs/ARCHITECTURE.md: no picture under ## Layers")
    run = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-layers.py"), "--diagram"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240)
    if run.returncode != 0:
        sys.exit(run.stdout)
    if block.group(1) != run.stdout:
        sys.stdout.writelines(difflib.unified_diff(block.group(1).splitlines(True), run.stdout.splitlines(True),
                                                   "docs/ARCHITECTURE.md", "check-layers.py --diagram"))
        sys.exit("the picture in docs/ARCHITECTURE.md is not the layers as they are: "
                 "paste the --diagram output in")
    print("the picture in docs/ARCHITECTURE.md is the layers as they are")
    return 0


if __name__ == "__main__":
    sys.exit(main())

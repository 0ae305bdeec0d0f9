#!/usr/bin/env python3
"""scripts/check-layers.py over small made-up source trees.

Each tree has a shared library, one library for each program and the two
programs; a case changes a link, an include or the layers, and the check
must pass or fail with the fault named.

Usage: check_layers.py <path of check-layers.py>
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

TOP = """cmake_minimum_required(VERSION 3.20)
project(Made LANGUAGES CXX)
{top}
set(ZEN_LAYERS
{layers})
add_subdirectory(core)
add_subdirectory(lamp)
add_subdirectory(engine)
add_subdirectory(vis)
add_executable(Zentrova5 main.cpp)
target_link_libraries(Zentrova5 PRIVATE engine)
add_executable(Korvo2 main.cpp)
target_link_libraries(Korvo2 PRIVATE vis)
"""

LAYERS = """    "base: core"
    "engine [Zentrova5]: lamp engine"
    "visualizer [Korvo2]: vis"
"""

LIBRARY = """add_library({name} STATIC {name}.cpp {name}.h)
target_include_directories({name} PUBLIC ${{CMAKE_CURRENT_SOURCE_DIR}})
target_link_libraries({name} PUBLIC {links})
"""


def make_tree(root, top="", layers=LAYERS, links=None, includes=None):
    links = dict({"core": "", "lamp": "core", "engine": "lamp core", "vis": "core"}, **(links or {}))
    includes = dict({"lamp": ["core.h"], "engine": ["lamp.h"], "vis": ["core.h"]}, **(includes or {}))
    with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
        f.write(TOP.format(top=top, layers=layers))
    with open(os.path.join(root, "main.cpp"), "w") as f:
        f.write("int main() { return 0; }\n")
    for name, link in links.items():
        folder = os.path.join(root, name)
        os.makedirs(folder)
        with open(os.path.join(folder, "CMakeLists.txt"), "w") as f:
            f.write(LIBRARY.format(name=name, links=link))
        with open(os.path.join(folder, name + ".h"), "w") as f:
            f.write(f"#pragma once\nint {name}();\n")
        with open(os.path.join(folder, name + ".cpp"), "w") as f:
            for header in [name + ".h"] + includes.get(name, []):
                f.write(f'#include "{header}"\n')
            f.write(f"int {name}() {{ return 0; }}\n")


def run_check(**tree):
    with tempfile.TemporaryDirectory(prefix="check-layers-test-") as root:
        source = os.path.join(root, "src")
        os.makedirs(source)
        make_tree(source, **tree)
        run = subprocess.run([sys.executable, CHECK, "--source", source],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240)
        return run.returncode, run.stdout


class CheckLayers(unittest.TestCase):
    CASES = [
        # name, tree, exit code, texts the report must hold
        ("clean tree passes", {}, 0,
         ["every link downward", "Korvo2 reaches none", "every include of our headers goes through a link"]),
        ("visualizer library links a controller library",
         {"links": {"vis": "core engine"}}, 1,
         ["vis (visualizer [Korvo2]) links engine (engine [Zentrova5]), a library of the other program",
          "Korvo2 reaches", "Korvo2 -> vis -> engine"]),
        ("include of a header whose library is not linked",
         {"includes": {"vis": ["core.h", "engine.h"]}}, 1,
         ['vis: vis/vis.cpp includes "engine.h" of engine, which vis does not link']),
        ("include by path through a global include folder",
         {"top": "include_directories(${CMAKE_CURRENT_SOURCE_DIR})", "includes": {"vis": ["engine/engine.h"]}}, 1,
         ['vis: vis/vis.cpp includes "engine/engine.h" of engine, which vis does not link']),
        ("link to a library written after it in its layer",
         {"layers": LAYERS.replace("lamp engine", "engine lamp")}, 1,
         ["engine (engine [Zentrova5]) links lamp, written after it in its layer"]),
        ("link to a higher layer",
         {"links": {"core": "engine"}, "includes": {"core": []}}, 1,
         ["core (base) links engine (engine [Zentrova5]), a layer above it"]),
        ("library in no layer",
         {"layers": LAYERS.replace("lamp engine", "engine")}, 1,
         ["lamp (lamp) is in no layer"]),
    ]

    def test_cases(self):
        for name, tree, code, texts in self.CASES:
            with self.subTest(name):
                result, report = run_check(**tree)
                self.assertEqual(result, code, report)
                for text in texts:
                    self.assertIn(text, report)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    CHECK = os.path.abspath(sys.argv.pop())
    unittest.main(verbosity=2)

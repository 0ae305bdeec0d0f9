#!/usr/bin/env python3
"""Checks the library graph that CMake builds: our own libraries must link
one way only, and the visualizer must not carry the controller's engine.

    scripts/check-layers.py [BUILD_DIR]

With a configured build folder, CMake regenerates it and writes its graph
into a temporary folder (`cmake --graphviz`, no build). Without one, a scratch folder is configured
from this source tree (tests and benchmarks off) and removed afterwards.

Reports every cycle (a strongly connected component of more than one of our
libraries, or a library that links itself) and which of the controller's
engine libraries Korvo2 reaches, with one link path to each. Exits 1 when
there is a cycle, 0 otherwise.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict

# What the visualizer is to do without: the controller's engine and its top.
KORVO2_APART = ["scenes", "effects", "io", "devices", "triggers", "undoprogram", "zenapp"]

# CMake's shapes for the target kinds that can be our own libraries; an
# imported target has a "::" in its name, an outside file a path or a flag.
LIBRARY_SHAPES = {"octagon", "doubleoctagon", "tripleoctagon", "pentagon", "hexagon"}

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def graphviz_of(build_dir, source_dir):
    """Writes the graph of a configured tree, or of a scratch one, and
    answers its text."""
    scratch = None
    try:
        if build_dir:
            if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
                sys.exit(f"{build_dir}: not a configured CMake build folder")
            out_dir = tempfile.mkdtemp(prefix="check-layers-")
            scratch = out_dir
            dot = os.path.join(out_dir, "g.dot")
            command = ["cmake", f"--graphviz={dot}", build_dir]
        else:
            scratch = tempfile.mkdtemp(prefix="check-layers-")
            dot = os.path.join(scratch, "g.dot")
            command = ["cmake", "-S", source_dir, "-B", os.path.join(scratch, "build"), "-G", "Ninja",
                       "-DZEN_BUILD_TESTS=OFF", "-DZEN_BUILD_BENCH=OFF", f"--graphviz={dot}"]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not os.path.isfile(dot):
            sys.stderr.write(run.stdout)
            sys.exit("cmake could not write the graph")
        with open(dot, encoding="utf-8") as f:
            return f.read()
    finally:
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)


def parse(text):
    names, shapes, links = {}, {}, defaultdict(set)
    in_legend = False
    for line in text.splitlines():
        if "subgraph clusterLegend" in line:
            in_legend = True
        elif in_legend and line.strip() == "}":
            in_legend = False
        if in_legend:
            continue
        m = NODE.match(line)
        if m:
            names[m.group(1)] = m.group(2)
            shapes[m.group(2)] = m.group(3)
            continue
        m = EDGE.match(line)
        if m:
            links[m.group(1)].add(m.group(2))
    graph = defaultdict(set)
    for a, targets in links.items():
        for b in targets:
            graph[names[a]].add(names[b])
    return shapes, graph


def own_library(name, shapes):
    return (shapes.get(name) in LIBRARY_SHAPES and "::" not in name
            and not name.startswith(("-", "/")))


def cycles(libraries, graph):
    """Tarjan's strongly connected components over our libraries, without
    recursion (the graph is deep enough for Python's limit to matter)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(libraries):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root] & libraries)))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child] & libraries))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in graph[node]:
                    found.append(sorted(component))
    return sorted(found, key=lambda c: (-len(c), c))


def paths_from(start, graph):
    """The first link path found to every target start reaches."""
    previous = {start: None}
    queue = [start]
    for node in queue:
        for child in sorted(graph[node]):
            if child not in previous:
                previous[child] = node
                queue.append(child)

    def path(target):
        if target not in previous:
            return None
        steps = [target]
        while previous[steps[-1]] is not None:
            steps.append(previous[steps[-1]])
        return list(reversed(steps))
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", help="a configured build folder (default: a scratch one)")
    args = parser.parse_args()
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    shapes, graph = parse(graphviz_of(args.build_dir, source_dir))
    libraries = {name for name in shapes if own_library(name, shapes)}

    found = cycles(libraries, graph)
    if found:
        print(f"{len(found)} library cycle(s):")
        for component in found:
            print(f"  {len(component)} libraries: {' '.join(component)}")
    else:
        print("no library cycle")

    if "Korvo2" in shapes:
        path = paths_from("Korvo2", graph)
        reached = [name for name in KORVO2_APART if path(name)]
        if reached:
            print(f"Korvo2 reaches {' '.join(reached)}:")
            for name in reached:
                print(f"  {' -> '.join(path(name))}")
        else:
            print(f"Korvo2 reaches none of {' '.join(KORVO2_APART)}")
    else:
        print("no Korvo2 target in the graph")

    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the library graph that CMake builds: our own libraries must link
one way only, and the visualizer must not carry the controller's engine.

    scripts/check-layers.py [BUILD_DIR]

With a configured build folder, CMake regenerates it and writes its graph
into a temporary folder (`cmake --graphviz`, no build). Without one, a scratch folder is configured
from this source tree (tests and benchmarks off) and removed afterwards.

The layers are written once, bottom first, in the top-level CMakeLists.txt
(`set(ZEN_LAYERS "name: library library ..." ...)`). Reports every library
of ours that is in no layer or in two, every link to a library of a higher
layer, every cycle (a strongly connected component of more than one of our
libraries, or a library that links itself) and which of the controller's
engine libraries Korvo2 reaches, with one link path to each. Exits 1 when
any of these is found, 0 otherwise.

    scripts/check-layers.py --diagram [BUILD_DIR]

prints the layers, top first, with each library's folder and the layers
below it that it links: the picture in docs/ARCHITECTURE.md.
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


LAYERS_BLOCK = re.compile(r"set\(ZEN_LAYERS\s+(.*?)\)", re.S)
LIBRARY_DEFINITION = re.compile(r"^\s*(?:zen_add_library|add_library)\((\w+)", re.M)
SKIPPED_FOLDERS = ("tests", "bench", "fuzz", ".git")


def layers_of(source_dir):
    """The layers of the top-level CMakeLists.txt, bottom first, as (name,
    [libraries])."""
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        m = LAYERS_BLOCK.search(f.read())
    if not m:
        sys.exit("CMakeLists.txt: no set(ZEN_LAYERS ...)")
    layers = []
    for entry in re.findall(r'"([^"]*)"', m.group(1)):
        name, _, members = entry.partition(":")
        layers.append((name.strip(), members.split()))
    return layers


def library_folders(source_dir):
    """Every library the source tree defines, with its folder; build folders
    (anything holding a CMakeCache.txt) and test code left out."""
    folders = {}
    for folder, subfolders, files in os.walk(source_dir):
        relative = os.path.relpath(folder, source_dir)
        if relative.split(os.sep)[0] in SKIPPED_FOLDERS or "CMakeCache.txt" in files:
            subfolders[:] = []
            continue
        if "CMakeLists.txt" not in files or relative == ".":
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            for name in LIBRARY_DEFINITION.findall(f.read()):
                folders[name] = relative
    return folders


def layer_faults(layers, folders, graph):
    level, faults = {}, []
    for index, (name, members) in enumerate(layers):
        for library in members:
            if library in level:
                faults.append(f"{library} is in two layers")
            level[library] = index
    for library in sorted(folders):
        if library not in level:
            faults.append(f"{library} ({folders[library]}) is in no layer")
    for library in sorted(level):
        if library not in folders:
            faults.append(f"{library}: in a layer, but no folder defines it")
        for target in sorted(graph[library]):
            if target in level and level[target] > level[library]:
                faults.append(f"{library} ({layers[level[library]][0]}) links {target} "
                              f"({layers[level[target]][0]}), a layer above it")
    return faults


def diagram(layers, folders, graph):
    level = {library: index for index, (_, members) in enumerate(layers) for library in members}
    width = max(len(name) for name, _ in layers)
    lines = []
    for index in range(len(layers) - 1, -1, -1):
        name, members = layers[index]
        below = sorted({level[t] for m in members for t in graph[m] if t in level and level[t] < index},
                       reverse=True)
        links = ", ".join(layers[b][0] for b in below) or "nothing of ours"
        lines.append(f"{name:<{width}}  links {links}")
        for library in members:
            lines.append(f"{'':<{width}}    {library:<14} {folders.get(library, '?')}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", help="a configured build folder (default: a scratch one)")
    parser.add_argument("--diagram", action="store_true", help="print the layers instead of checking them")
    args = parser.parse_args()
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    shapes, graph = parse(graphviz_of(args.build_dir, source_dir))
    folders = library_folders(source_dir)
    layers = layers_of(source_dir)
    if args.diagram:
        print(diagram(layers, folders, graph))
        return 0
    libraries = {name for name in shapes if own_library(name, shapes)} & set(folders)

    failed = False
    faults = layer_faults(layers, folders, graph)
    if faults:
        failed = True
        print(f"{len(faults)} layer fault(s):")
        for fault in faults:
            print(f"  {fault}")
    else:
        print(f"{len(folders)} libraries in {len(layers)} layers, every link downward or within its layer")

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
            failed = True
            print(f"Korvo2 reaches {' '.join(reached)}:")
            for name in reached:
                print(f"  {' -> '.join(path(name))}")
        else:
            print(f"Korvo2 reaches none of {' '.join(KORVO2_APART)}")
    else:
        print("no Korvo2 target in the graph")

    return 1 if failed or found else 0


if __name__ == "__main__":
    sys.exit(main())

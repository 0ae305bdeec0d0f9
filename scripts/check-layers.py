#!/usr/bin/env python3
"""Checks the library graph that CMake builds: our own libraries must link
one way only, each program's libraries must keep apart from the other's,
and no source may include a header of a library it does not link.

    scripts/check-layers.py [--source DIR] [BUILD_DIR]

With a configured build folder, CMake regenerates it and writes its graph
into a temporary folder (`cmake --graphviz`, no build) and its code model
(CMake's file API, a query of this script's own). Without one, a scratch
folder is configured from the source tree (tests and benchmarks off) and
removed afterwards. --source names another source tree (the script's own
tree by default).

The layers are written once, bottom first, in the top-level CMakeLists.txt:

    set(ZEN_LAYERS "name: library library ..." "name [Program]: library ..." ...)

Inside a layer the libraries are written bottom first too: a library links
only libraries of the layers below and those written before it in its own
layer. A layer marked with a program's name belongs to that program alone:
its libraries link nothing of a layer marked with another program, and the
other program reaches none of them. Unmarked layers are shared.

Reports every library of ours that is in no layer or in two, every link to a
library of a higher layer or to one written after it in its layer, every
link across programs, every cycle (a strongly connected component of more
than one of our libraries, or a library that links itself), which libraries
of the other program each program reaches (with one link path to each), and
every #include "..." of a library's sources that resolves to a header of a
library it does not reach through its links. Exits 1 when any of these is
found, 0 otherwise.

    scripts/check-layers.py --diagram [BUILD_DIR]

prints the layers, top first, with each library's folder and the libraries
of its own layer it links, and the layers below that the layer links: the
picture in docs/ARCHITECTURE.md and the README.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict

# CMake's shapes for the target kinds that can be our own libraries; an
# imported target has a "::" in its name, an outside file a path or a flag.
LIBRARY_SHAPES = {"octagon", "doubleoctagon", "tripleoctagon", "pentagon", "hexagon"}

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


QUERY_CLIENT = "client-check-layers"


def configure(build_dir, source_dir):
    """Configures a build folder, or a scratch one, with the graph and the
    code model asked for, and answers the graph's text and the code model."""
    scratch = tempfile.mkdtemp(prefix="check-layers-")
    try:
        dot = os.path.join(scratch, "g.dot")
        if build_dir:
            if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
                sys.exit(f"{build_dir}: not a configured CMake build folder")
            tree = build_dir
            command = ["cmake", f"--graphviz={dot}", build_dir]
        else:
            tree = os.path.join(scratch, "build")
            command = ["cmake", "-S", source_dir, "-B", tree, "-G", "Ninja",
                       "-DZEN_BUILD_TESTS=OFF", "-DZEN_BUILD_BENCH=OFF", f"--graphviz={dot}"]
        query = os.path.join(tree, ".cmake", "api", "v1", "query", QUERY_CLIENT)
        os.makedirs(query, exist_ok=True)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not os.path.isfile(dot):
            sys.stderr.write(run.stdout)
            sys.exit("cmake could not write the graph")
        with open(dot, encoding="utf-8") as f:
            text = f.read()
        return text, code_model(os.path.join(tree, ".cmake", "api", "v1", "reply"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def code_model(reply):
    """Every target's sources and include folders, by target name, from the
    newest reply of CMake's file API: {name: (sources, includes)} with
    absolute paths."""
    indexes = sorted(f for f in os.listdir(reply) if f.startswith("index-")) if os.path.isdir(reply) else []
    if not indexes:
        sys.exit("cmake wrote no code model")
    with open(os.path.join(reply, indexes[-1]), encoding="utf-8") as f:
        index = json.load(f)
    answer = index["reply"].get(QUERY_CLIENT, {}).get("codemodel-v2")
    if not answer or "jsonFile" not in answer:
        sys.exit("cmake wrote no code model")
    with open(os.path.join(reply, answer["jsonFile"]), encoding="utf-8") as f:
        model = json.load(f)
    source_root = model["paths"]["source"]
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            target = json.load(f)
        sources = [os.path.normpath(os.path.join(source_root, s["path"])) for s in target.get("sources", [])]
        includes = []
        for group in target.get("compileGroups", []):
            for include in group.get("includes", []):
                path = os.path.normpath(include["path"])
                if path not in includes:
                    includes.append(path)
        targets[target["name"]] = (sources, includes)
    return targets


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
LAYER_NAME = re.compile(r"^\s*([^\[]*?)\s*(?:\[\s*(\w+)\s*\])?\s*$")
LIBRARY_DEFINITION = re.compile(r"^\s*(?:zen_add_library|add_library)\((\w+)", re.M)
SKIPPED_FOLDERS = ("tests", "bench", "fuzz", ".git")
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Layer:
    def __init__(self, name, program, members):
        self.name = name
        self.program = program  # None: shared by every program
        self.members = members  # bottom first


def layers_of(source_dir):
    """The layers of the top-level CMakeLists.txt, bottom first."""
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        m = LAYERS_BLOCK.search(f.read())
    if not m:
        sys.exit("CMakeLists.txt: no set(ZEN_LAYERS ...)")
    layers = []
    for entry in re.findall(r'"([^"]*)"', m.group(1)):
        head, _, members = entry.partition(":")
        name = LAYER_NAME.match(head)
        if not name:
            sys.exit(f"ZEN_LAYERS: cannot read the layer name {head!r}")
        layers.append(Layer(name.group(1), name.group(2), members.split()))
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


def placing(layers):
    """Each library's layer and its place inside it."""
    level, place = {}, {}
    for index, layer in enumerate(layers):
        for position, library in enumerate(layer.members):
            level.setdefault(library, index)
            place.setdefault(library, position)
    return level, place


def describe(layer):
    return f"{layer.name} [{layer.program}]" if layer.program else layer.name


def layer_faults(layers, folders, graph):
    faults, seen = [], set()
    for layer in layers:
        for library in layer.members:
            if library in seen:
                faults.append(f"{library} is in two layers")
            seen.add(library)
    level, place = placing(layers)
    for library in sorted(folders):
        if library not in level:
            faults.append(f"{library} ({folders[library]}) is in no layer")
    for library in sorted(level):
        if library not in folders:
            faults.append(f"{library}: in a layer, but no folder defines it")
        own = layers[level[library]]
        for target in sorted(graph[library]):
            if target not in level:
                continue
            other = layers[level[target]]
            if level[target] > level[library]:
                faults.append(f"{library} ({describe(own)}) links {target} ({describe(other)}), a layer above it")
            elif level[target] == level[library] and place[target] > place[library]:
                faults.append(f"{library} ({describe(own)}) links {target}, written after it in its layer")
            if own.program and other.program and own.program != other.program:
                faults.append(f"{library} ({describe(own)}) links {target} ({describe(other)}), "
                              f"a library of the other program")
    return faults


def apart_from(program, layers):
    """The libraries the program must not reach: those of the layers marked
    with another program."""
    return [library for layer in layers if layer.program and layer.program != program
            for library in layer.members]


def reach(start, graph):
    seen, stack = {start}, [start]
    while stack:
        for child in graph[stack.pop()]:
            if child not in seen:
                seen.add(child)
                stack.append(child)
    return seen


class Headers:
    """Finds a quoted include the way the compiler does (the including
    file's folder, then the target's include folders), listing each folder
    once."""

    def __init__(self):
        self.listings = {}

    def exists(self, folder, name):
        parts = name.split("/")
        folder = os.path.normpath(os.path.join(folder, *parts[:-1]))
        if folder not in self.listings:
            try:
                self.listings[folder] = set(os.listdir(folder))
            except OSError:
                self.listings[folder] = set()
        return os.path.join(folder, parts[-1]) if parts[-1] in self.listings[folder] else None

    def find(self, name, folders):
        for folder in folders:
            found = self.exists(folder, name)
            if found:
                return found
        return None


def include_faults(libraries, model, graph, source_dir):
    """Every quoted include in a library's own sources that reaches a header
    of one of our libraries it does not link."""
    source_dir = os.path.realpath(source_dir)
    owner = {}
    for library in libraries:
        for path in model.get(library, ([], []))[0]:
            owner.setdefault(path, library)
    by_name = defaultdict(list)
    for path, library in owner.items():
        by_name[os.path.basename(path)].append((path, library))
    headers, faults = Headers(), []
    for library in sorted(libraries):
        sources, includes = model.get(library, ([], []))
        reached = reach(library, graph)
        for path in sources:
            if not path.startswith(source_dir + os.sep) or not path.endswith((".h", ".cpp")):
                continue
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            for name in QUOTED_INCLUDE.findall(text):
                found = headers.find(name, [os.path.dirname(path)] + includes)
                if found:
                    target = owner.get(os.path.normpath(found))
                else:
                    # Not on the target's include path: still a fault when it
                    # names a header of ours, which only a link may bring.
                    target = next((lib for header, lib in by_name.get(os.path.basename(name), [])
                                   if header.endswith(os.sep + name.replace("/", os.sep))), None)
                if target and target not in reached:
                    faults.append(f"{library}: {os.path.relpath(path, source_dir)} includes \"{name}\" "
                                  f"of {target}, which {library} does not link")
    return faults


def diagram(layers, folders, graph):
    level, place = placing(layers)
    width = max(len(describe(layer)) for layer in layers)
    name_width = max(len(library) for layer in layers for library in layer.members)
    folder_width = max(len(folders.get(library, "?")) for layer in layers for library in layer.members)
    lines = []
    for index in range(len(layers) - 1, -1, -1):
        layer = layers[index]
        below = sorted({level[t] for m in layer.members for t in graph[m] if t in level and level[t] < index},
                       reverse=True)
        links = ", ".join(layers[b].name for b in below) or "nothing of ours"
        lines.append(f"{describe(layer):<{width}}  links {links}")
        for library in reversed(layer.members):
            inside = sorted((t for t in graph[library] if level.get(t) == index and t != library),
                            key=lambda t: -place[t])
            arrow = f"  -> {' '.join(inside)}" if inside else ""
            lines.append(f"{'':<{width}}    {library:<{name_width}}  {folders.get(library, '?'):<{folder_width}}"
                         f"{arrow}".rstrip())
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", help="a configured build folder (default: a scratch one)")
    parser.add_argument("--source", help="the source tree (default: the one this script is in)")
    parser.add_argument("--diagram", action="store_true", help="print the layers instead of checking them")
    args = parser.parse_args()
    source_dir = os.path.abspath(args.source) if args.source else \
        os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    text, model = configure(args.build_dir, source_dir)
    shapes, graph = parse(text)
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
        print(f"{len(folders)} libraries in {len(layers)} layers, every link downward or to one written "
              f"before it in its layer, and none across programs")

    found = cycles(libraries, graph)
    if found:
        failed = True
        print(f"{len(found)} library cycle(s):")
        for component in found:
            print(f"  {len(component)} libraries: {' '.join(component)}")
    else:
        print("no library cycle")

    programs = sorted({layer.program for layer in layers if layer.program})
    for program in programs:
        if program not in shapes:
            print(f"no {program} target in the graph")
            continue
        apart = apart_from(program, layers)
        path = paths_from(program, graph)
        reached = [name for name in apart if path(name)]
        if reached:
            failed = True
            print(f"{program} reaches {' '.join(reached)}:")
            for name in reached:
                print(f"  {' -> '.join(path(name))}")
        else:
            print(f"{program} reaches none of the other program's {len(apart)} libraries")

    faults = include_faults(libraries, model, graph, source_dir)
    if faults:
        failed = True
        print(f"{len(faults)} include(s) of a library not linked:")
        for fault in faults:
            print(f"  {fault}")
    else:
        print("every include of our headers goes through a link")

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Groups the ThreadSanitizer reports of a ctest log by where they touch our code.

    tests/tsan/tsan_reports.py [build-tsan/Testing/Temporary/LastTest.log] [-v]

Each report names two or more accesses (or a lock, a thread, a free), each
with a stack. For every stack the first frame in this project's sources is
taken (Qt's headers, the system's libraries and the sanitizer stand-ins in
tests/tsan/ are passed over); a report is grouped by those frames, so the
same race met by several tests counts once per test under one heading. A
report whose stacks never reach our code is listed as "system only": that
is what tests/tsan.supp may name. -v prints each report's heading and tests
in full. The exit status is 1 while any report reaches our code.
"""

import os
import re
import sys
from collections import OrderedDict, defaultdict

TEST_LINE = re.compile(r'^\d+/\d+ Test: (\S+)')
STACK_HEAD = re.compile(r'^  (\S.*):$')
FRAME = re.compile(r'^\s+#(\d+) (.*?) (\S+?)(?::(\d+))?(?::\d+)? \((\S+?)\+0x[0-9a-f]+\)$')


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOP = {d for d in os.listdir(ROOT) if os.path.isdir(os.path.join(ROOT, d)) and not d.startswith('build')}


def short(path):
    """The path from the top of the tree (sources) or of the build (generated
    files); None for a path outside both (Qt, the C library, the sanitizer)."""
    if path.startswith(ROOT + '/'):
        path = path[len(ROOT) + 1:]
    elif path.startswith('../'):
        path = path[3:]
    elif path.startswith('/'):
        return None
    top = path.split('/')[0]
    if top not in TOP or path.startswith('tests/tsan/'):
        return None
    return path


def parse(log):
    test = '?'
    report = None
    stack = None
    for line in log:
        line = line.rstrip('\n')
        m = TEST_LINE.match(line)
        if m:
            test = m.group(1)
            continue
        if line.startswith('WARNING: ThreadSanitizer:'):
            kind = re.sub(r' \(pid=\d+\)$', '', line[len('WARNING: ThreadSanitizer: '):])
            report = {'test': test, 'kind': kind, 'stacks': []}
            stack = None
            continue
        if report is None:
            continue
        if line.startswith('SUMMARY: ThreadSanitizer'):
            yield report
            report = None
            continue
        if re.match(r'^  (Location is|Thread T\d+|Mutex M\d+) ', line):
            # Where the memory, thread or lock came from: not an access.
            stack = {'what': 'origin', 'frame': 'origin'}
            continue
        m = STACK_HEAD.match(line)
        if m:
            stack = {'what': m.group(1), 'frame': None}
            report['stacks'].append(stack)
            continue
        m = FRAME.match(line)
        if m and stack is not None and stack['frame'] is None:
            function, path, number = m.group(2), m.group(3), m.group(4)
            if short(path):
                stack['frame'] = '%s:%s %s' % (short(path), number or '?', function)


def main(argv):
    verbose = '-v' in argv
    paths = [a for a in argv if a != '-v']
    path = paths[0] if paths else 'build-tsan/Testing/Temporary/LastTest.log'
    with open(path, errors='replace') as log:
        reports = list(parse(log))

    groups = OrderedDict()
    for r in reports:
        frames = [s['frame'] for s in r['stacks'] if s['frame']]
        key = (r['kind'], tuple(sorted(set(frames))))
        groups.setdefault(key, []).append(r['test'])

    ours = {k: v for k, v in groups.items() if k[1]}
    system = {k: v for k, v in groups.items() if not k[1]}
    tests = {r['test'] for r in reports}
    print('%d reports in %d tests: %d reach our code, %d system only' % (
        len(reports), len(tests), sum(len(v) for v in ours.values()), sum(len(v) for v in system.values())))
    for title, part in (('our code', ours), ('system only', system)):
        if not part:
            continue
        print('\n== %s' % title)
        for (kind, frames), where in sorted(part.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            counts = defaultdict(int)
            for t in where:
                counts[t] += 1
            print('%3d  %s' % (len(where), kind))
            for f in frames:
                print('       %s' % f)
            listed = sorted(counts.items())
            if not verbose and len(listed) > 4:
                listed = listed[:4] + [('...', len(listed) - 4)]
            print('       in ' + ', '.join('%s x%d' % tc for tc in listed))
    return 1 if ours else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

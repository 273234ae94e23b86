#!/usr/bin/env python3
"""Fails naming every include and link edge that runs up the layer order.

The libraries of the program sit in layers, lowest first:

    platform < Utils < tables, controls < station (with bandplan) < refdata
    < contest/statistic < logstore < contest, online < spots < digital < ui

A folder's logic and gui libraries include and link only their own layer
and lower ones. app/ (the composition root) and the companion programs and
plug-ins sit above every layer and may use all of them; tests, benchmarks
and fuzzers are not checked either. Checked are the `#include "folder/..."`
lines of every source below those, and the libraries each target of their
CMakeLists.txt links (zelqo_library LIBS and target_link_libraries).

Usage: check-layers.py <source-root>
"""
import os
import re
import sys

LAYERS = [
    ['platform'],
    ['Utils'],
    ['tables', 'controls'],
    ['station', 'station/bandplan'],
    ['refdata'],
    ['contest/statistic'],
    ['logstore'],
    ['contest', 'online'],
    ['spots'],
    ['digital'],
    ['ui'],
]
# Anything else is a program main, a plug-in, a test or a build folder:
# above every layer, so it may use all and nothing checked may use it.
TOP = len(LAYERS)
RANK = {part: rank for rank, parts in enumerate(LAYERS) for part in parts}
# Longest first, so contest/statistic wins over contest.
PARTS = sorted(RANK, key=len, reverse=True)
SKIP = ('build', 'tests', 'bench', 'fuzz')

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LIBRARY_CALL = re.compile(r'\b(zelqo_library|add_library|target_link_libraries)\s*\(([^)]*)\)', re.S)
TARGET = re.compile(r'\bzelqo_\w+')


def part_of(path):
    """The layer part a repository-relative path belongs to, or None."""
    path = path.replace(os.sep, '/')
    for part in PARTS:
        if path == part or path.startswith(part + '/'):
            return part
    return None


def rank_of(path):
    part = part_of(path)
    return RANK[part] if part else TOP


def checked_sources(root):
    for part in RANK:
        folder = os.path.join(root, part)
        for current, subfolders, files in os.walk(folder):
            # A part's subfolder that is a part of its own is walked for that one.
            subfolders[:] = [s for s in subfolders
                             if part_of(os.path.relpath(os.path.join(current, s), root)) == part]
            for name in sorted(files):
                if name.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(current, name), root)


def include_edges(root):
    for path in checked_sources(root):
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                # Only includes from the repository root name a folder.
                if match and '/' in match.group(1) and os.path.exists(os.path.join(root, match.group(1))):
                    yield path, number, match.group(1)


def cmake_files(root):
    for current, subfolders, files in os.walk(root):
        rel = os.path.relpath(current, root)
        if rel != '.' and (rel.split(os.sep)[0] in SKIP or rel.startswith('.')):
            subfolders[:] = []
            continue
        if 'CMakeLists.txt' in files:
            yield os.path.relpath(os.path.join(current, 'CMakeLists.txt'), root)


def without_comments(text):
    return '\n'.join(line.split('#', 1)[0] for line in text.split('\n'))


def library_calls(root):
    """(CMakeLists.txt, line, command, argument words) for every library call."""
    for path in cmake_files(root):
        with open(os.path.join(root, path), encoding='utf-8') as f:
            text = without_comments(f.read())
        for call in LIBRARY_CALL.finditer(text):
            line = text.count('\n', 0, call.start()) + 1
            yield path, line, call.group(1), call.group(2).split()


def target_parts(calls):
    """The layer part of every library target: the folder of its sources."""
    parts = {}
    for path, _, command, words in calls:
        if command == 'target_link_libraries' or not words:
            continue
        folder = os.path.dirname(path)
        if command == 'zelqo_library' and 'DIRS' in words:
            # A library of a subfolder (station/bandplan) is that folder's.
            folder = os.path.normpath(os.path.join(folder, words[words.index('DIRS') + 1]))
        parts[words[0]] = part_of(folder)
    return parts


def link_edges(root):
    calls = list(library_calls(root))
    parts = target_parts(calls)
    for path, line, command, words in calls:
        target = words[0] if words else ''
        if parts.get(target) is None:
            continue
        if command == 'zelqo_library':
            words = words[words.index('LIBS') + 1:] if 'LIBS' in words else []
        else:
            words = words[1:]
        for word in words:
            for library in TARGET.findall(word):
                if library in parts:
                    yield path, line, target, parts[target], library, parts[library]


def layer_name(part):
    return part or 'a program'


def upward_edges(root):
    problems = []
    for path, line, included in include_edges(root):
        if rank_of(included) > rank_of(path):
            problems.append('%s:%d: includes %s: %s may not use %s, a higher layer'
                            % (path, line, included, part_of(path), layer_name(part_of(included))))
    for path, line, target, part, library, library_part in link_edges(root):
        if (RANK[library_part] if library_part else TOP) > RANK[part]:
            problems.append('%s:%d: %s links %s: %s may not use %s, a higher layer'
                            % (path, line, target, library, part, layer_name(library_part)))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    problems = upward_edges(root)
    for problem in problems:
        print(problem)
    if problems:
        print('%d edges run up the layer order' % len(problems))
        return 1
    print('every include and link edge runs down the layer order')
    return 0


if __name__ == '__main__':
    sys.exit(main())

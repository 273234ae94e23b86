#!/usr/bin/env python3
"""Fails naming every hook that the program declares and never sets.

A hook is a function member (std::function, THook) of a struct whose name
ends in Hooks or Services, declared in a header of the program (tests,
benchmarks and fuzzers aside). It counts as set when some source of the
program assigns it (`.Name =` or `->Name =`) in a file that includes the
struct's header (directly or through others), or in the header's own unit. A hook that cannot be served
on this system, or whose caller has its own default, is listed in
app/UnsetHooks.txt as `Struct::Member  reason`; an entry there that no
longer names a declared hook fails too, so the list cannot drift.

Usage: check-hooks.py <source-root>
"""
import os
import re
import sys

SKIP = ('tests', 'bench', 'fuzz', 'build')
STRUCT = re.compile(r'^struct\s+(T\w+)\s*\{', re.M)
MEMBER = re.compile(r'^\s*(?:std::function<.*?>|THook)\s+(\w+)\s*(?:;|=\s*nullptr\s*;|\{\s*\}\s*;)', re.M)


def sources(root):
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if rel != '.' and (top in SKIP or top.startswith('.')):
            subfolders[:] = []
            continue
        for name in files:
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    yield os.path.relpath(path, root), f.read()


def struct_body(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == '{':
            depth += 1
        elif text[i] == '}':
            depth -= 1
            if depth == 0:
                return text[start:i]
    return text[start:]


def declared_hooks(files):
    for path, text in files.items():
        if not path.endswith('.h'):
            continue
        for struct in STRUCT.finditer(text):
            body = struct_body(text, struct.end() - 1)
            for member in MEMBER.finditer(body):
                yield struct.group(1), member.group(1), path


def setters_files(setters):
    return {path for paths in setters.values() for path in paths}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    files = dict(sources(root))
    # Who assigns each member name, and which headers each file includes.
    setters = {}
    includes = {}
    for path, text in files.items():
        includes[path] = set(re.findall(r'^#include\s+"([^"]+)"', text, re.M))
        assigned = re.findall(r'(?:\.|->)\s*(\w+)\s*=(?!=)', text)
        # `auto& Name = Hooks.Member;` takes it to be set through Name.
        assigned += re.findall(r'auto&\s+\w+\s*=\s*[\w.>()-]*?(?:\.|->)(\w+)\s*;', text)
        for member in set(assigned):
            setters.setdefault(member, []).append(path)

    def closure(path, seen):
        for header in includes.get(path, ()):
            if header not in seen:
                seen.add(header)
                closure(header, seen)
        return seen

    reach = {path: closure(path, set()) for path in setters_files(setters)}

    def is_set(member, header):
        unit = os.path.splitext(header)[0]
        return any(header in reach[path] or os.path.splitext(path)[0] == unit
                   for path in setters.get(member, []))
    unavailable = {}
    listing = os.path.join(root, 'app', 'UnsetHooks.txt')
    with open(listing, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                unavailable[line.split()[0]] = line
    declared = set()
    unset = []
    for struct, member, path in declared_hooks(files):
        name = struct + '::' + member
        declared.add(name)
        if not is_set(member, path) and name not in unavailable:
            unset.append('%s (%s)' % (name, path))
    stale = sorted(set(unavailable) - declared)
    for line in sorted(unset):
        print('hook never set: ' + line)
    for name in stale:
        print('app/UnsetHooks.txt names no declared hook: ' + name)
    if unset or stale:
        print('%d hooks never set, %d stale entries' % (len(unset), len(stale)))
        return 1
    print('every one of %d hooks is set or marked unavailable' % len(declared))
    return 0


if __name__ == '__main__':
    sys.exit(main())

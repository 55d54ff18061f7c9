#!/usr/bin/env python3
"""Measures the tool's sources (src/): lines per file, lines per function,
and the longest #if ... #endif block (include guards aside).

    bench/code_size.py [--update docs/developing.md] [source-tree] [functions-to-list]

A function runs from the line of its name to its closing brace at the start
of a line (the project's layout); one-line functions count one line.  Lines
are physical lines, comments and blank lines included.

With --update the figures also replace the section between the marker
comments "<!-- bench/code_size.py begin -->" and "<!-- bench/code_size.py
end -->" of the file given, so that the document shows what was counted.
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

args = sys.argv[1:]
update = None
if args[:1] == ['--update']:
    update, args = args[1], args[2:]
root = args[0] if args else os.path.join(os.path.dirname(__file__), '..')
listed = int(args[1]) if len(args) > 1 else 10
SIGNATURE = re.compile(r'^(?:template\s*<.*>\s*)?(?:extern "C" )?[A-Za-z_][\w:<>,\s*&]*?'
                       r'\b([A-Za-z_]\w*)\s*\(')
NOT_A_FUNCTION = ('#', '//', ' ', '\t', 'namespace', 'struct', 'enum', 'class', 'typedef',
                  'return', 'const ', 'static const', '}', 'using')

files = sorted(os.path.join(d, f) for d, _, fs in os.walk(os.path.join(root, 'src'))
               for f in fs if f.endswith(('.cpp', '.h')))
total, functions, longest_if, per_file = 0, [], (0, ''), []
for path in files:
    lines = open(path, encoding='utf-8', errors='replace').read().splitlines()
    name = os.path.relpath(path, root)
    total += len(lines)
    per_file.append((name, len(lines)))
    print(f"{len(lines):5d} {name}")
    i = 0
    while i < len(lines):
        m = SIGNATURE.match(lines[i])
        if m and not lines[i].startswith(NOT_A_FUNCTION) and not lines[i].rstrip().endswith(';'):
            j = i
            while j < len(lines) and '{' not in lines[j] and not lines[j].rstrip().endswith(';'):
                j += 1
            if j < len(lines) and '{' in lines[j]:
                k = j
                if not (lines[j].rstrip().endswith('}') and
                        lines[j].count('{') == lines[j].count('}')):
                    k = j + 1
                    while k < len(lines) and lines[k] != '}':
                        k += 1
                functions.append((k - i + 1, m.group(1), f"{name}:{i + 1}"))
                i = k + 1
                continue
        i += 1
    open_ifs = []
    for n, line in enumerate(lines, 1):
        s = line.strip()
        if re.match(r'#\s*ifndef \w+_H$', s):
            open_ifs.append(None)  # an include guard, not a choice
        elif re.match(r'#\s*if', s):
            open_ifs.append(n)
        elif re.match(r'#\s*endif', s) and open_ifs:
            start = open_ifs.pop()
            if start is not None and n - start + 1 > longest_if[0]:
                longest_if = (n - start + 1, f"{name}:{start}-{n}")
functions.sort(key=lambda f: -f[0])
sizes = sorted(f[0] for f in functions)
print(f"{total:5d} lines in {len(files)} files")
print(f"longest #if block: {longest_if[0]} lines ({longest_if[1]})")
print(f"{len(functions)} functions: median {sizes[len(sizes) // 2]} lines, "
      f"mean {sum(sizes) / len(sizes):.1f}, over 30 lines: {sum(1 for s in sizes if s > 30)}")
for size, fn, where in functions[:listed]:
    print(f"  {size:4d} {fn} ({where})")

if update:
    commit = subprocess.run(['git', '-C', root, 'rev-parse', '--short', 'HEAD'],
                            capture_output=True, text=True).stdout.strip() or 'unknown'
    median = sizes[len(sizes) // 2]
    section = [
        '<!-- bench/code_size.py begin: written by bench/code_size.py --update, not by hand -->',
        '',
        f'Counted by `bench/code_size.py` on {datetime.datetime.utcnow():%Y-%m-%d}, commit {commit}.',
        '',
        '| | |',
        '|---|---|',
        f'| all of `src/` | {total:,} lines in {len(files)} files |',
        f'| functions | {len(functions)}: median {median} lines, mean '
        f'{sum(sizes) / len(sizes):.1f}, {sum(1 for s in sizes if s > 30)} over 30 lines |',
        f'| longest `#if` block (include guards aside) | {longest_if[0]} lines, `{longest_if[1]}` |',
        '',
        '| file | lines |',
        '|---|---:|',
    ] + [f'| `{name}` | {n:,} |' for name, n in per_file] + [
        '',
        f'The {listed} longest functions:',
        '',
        '| function | lines | where |',
        '|---|---:|---|',
    ] + [f'| `{fn}` | {size} | `{where}` |' for size, fn, where in functions[:listed]] + [
        '',
        '<!-- bench/code_size.py end -->',
    ]
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.md', delete=False) as f:
        f.write('\n'.join(section) + '\n')
        new = f.name
    try:
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), 'replace_section.py'),
                        update, 'bench/code_size.py', new], check=True)
    finally:
        os.remove(new)

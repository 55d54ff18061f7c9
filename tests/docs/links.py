#!/usr/bin/env python3
"""Every link between the documents leads somewhere: each relative link of
README.md and docs/*.md names a file of the tree, and each #anchor a heading
of that file (as GitHub makes a heading's anchor), so that a section moved
from one document to another leaves no link behind.  Pictures count too.

    links.py source-tree
"""
import os
import re
import sys

root = sys.argv[1]
documents = ['README.md'] + sorted(os.path.join('docs', f) for f in os.listdir(os.path.join(root, 'docs'))
                                   if f.endswith('.md'))
LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')


def lines_outside_code(path):
    """The lines of a Markdown file that are not in a fenced block."""
    fenced = False
    for line in open(path, encoding='utf-8'):
        if line.lstrip().startswith('```'):
            fenced = not fenced
            continue
        if not fenced:
            yield line


def anchors(path):
    """The anchors of a file's headings, numbered as GitHub numbers repeats."""
    seen, result = {}, set()
    for line in lines_outside_code(path):
        m = re.match(r'#{1,6} (.*)', line)
        if m:
            slug = re.sub(r'[^\w\- ]', '', m.group(1).strip().lower()).replace(' ', '-')
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            result.add(slug if n == 0 else f'{slug}-{n}')
    return result


failed = 0
for doc in documents:
    path = os.path.join(root, doc)
    for line in lines_outside_code(path):
        for target in LINK.findall(line):
            if re.match(r'[a-z]+:', target):
                continue  # a web address
            name, _, anchor = target.partition('#')
            linked = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
            if not os.path.exists(linked):
                print(f'{doc}: the link {target} leads to no file')
                failed = 1
            elif anchor and anchor not in anchors(linked):
                print(f'{doc}: the link {target} leads to no heading of {os.path.relpath(linked, root)}')
                failed = 1
if not failed:
    print(f'every link of {", ".join(documents)} leads to a file and a heading')
sys.exit(failed)

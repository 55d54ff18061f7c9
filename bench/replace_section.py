#!/usr/bin/env python3
"""Replaces a generated section of a document by a new one.

    bench/replace_section.py document name new-section-file

The section runs from the line that begins "<!-- name begin" to the line
"<!-- name end -->", both included; the new section's file holds both marker
lines too.  A document without the two markers is left alone and the script
fails, so that figures are never appended where no one reads them.
"""
import sys

document, name, new = sys.argv[1:4]
lines = open(document, encoding='utf-8').read().split('\n')
begin = [i for i, l in enumerate(lines) if l.startswith(f'<!-- {name} begin')]
end = [i for i, l in enumerate(lines) if l == f'<!-- {name} end -->']
if len(begin) != 1 or len(end) != 1 or end[0] < begin[0]:
    sys.exit(f'{document}: no single section between "<!-- {name} begin" and "<!-- {name} end -->"')
section = open(new, encoding='utf-8').read().rstrip('\n').split('\n')
lines[begin[0]:end[0] + 1] = section
open(document, 'w', encoding='utf-8').write('\n'.join(lines))
print(f'{document}: the section of {name} replaced')

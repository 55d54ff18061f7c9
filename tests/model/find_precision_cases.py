#!/usr/bin/env python3
"""Searches for control-point files whose include file changes when the path
arithmetic keeps 53 bits (double) or 113 bits (IEEE quad) instead of the 64
of x87 extended precision: segments between positions of very different
magnitude with tiny tangents.  Prints the first few of each kind; they are
kept as test fixtures, so that a build computing in double or quad fails.

usage: find_precision_cases.py [how-many]
"""
import random
import sys

import exact_model as m


def include_with(points, bits):
    m.EXT_BITS = bits
    try:
        return m.include_file(points)
    finally:
        m.EXT_BITS = 64


def candidate(rng):
    """Two or three control points as text, far apart in magnitude."""
    lines = []
    for _ in range(rng.choice([2, 3])):
        big = rng.random() < 0.5
        pos = [rng.uniform(-1, 1) * (2.0 ** rng.randint(10, 24) if big else 1) for _ in range(3)]
        tan = [rng.uniform(-1, 1) * 2.0 ** -rng.randint(20, 60) for _ in range(3)]
        vals = ["%.9g" % v for v in pos + tan]
        lines.append(" ".join(vals) + " %d\n" % rng.randint(2, 12))
    return "".join(lines)


def main():
    want = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    rng = random.Random(1)
    found = {53: 0, 113: 0}
    tried = 0
    while min(found.values()) < want and tried < 200000:
        tried += 1
        text = candidate(rng)
        points = m.read_points_text(text)
        ref = m.include_file(points)
        for bits in (53, 113):
            if found[bits] < want and include_with(points, bits) != ref:
                found[bits] += 1
                sys.stdout.write("# differs in %d bits (try %d)\n%s" % (bits, tried, text))
                sys.stdout.flush()
    print("# %d tried" % tried)


if __name__ == "__main__":
    main()

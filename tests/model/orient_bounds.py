#!/usr/bin/env python3
"""How far tragora's --orient is from its method computed without rounding.

The tool turns each frame's up vector by a fixed method (src/path/orient.h):
two reflections from frame to frame, a roll back toward the sky's up on
straight legs, in floats and 64-bit sums with its own reciprocal square
root.  exact_model.py follows that method rounding for rounding, and the
agreement tests show that it predicts the tool's bytes.  This script takes
the model's up and right vectors and computes the same method from the same
directions of travel with mpmath at 30 digits (true square roots, nothing
rounded to a float), over the examples, the fixtures and a fixed set of
random paths, with and without --even-speed, and fails when a component of
HERMITE_UP or HERMITE_RIGHT is further from it than the bound.  The
rounding of every frame is carried into the next, so the error may grow
along a path, and the bound with it; it prints the largest error reached,
relative to the path's bound.

usage: orient_bounds.py [control-points.txt ...]
"""
import sys

import mpmath as mp

import exact_model as m

mp.mp.dps = 30

# The bound on a component of HERMITE_UP or HERMITE_RIGHT on a path of up to
# 1,000 frames, and beyond that per 1,000 frames, as the rounding of each
# frame is carried on (the guide, docs/guide.md, states it).
BOUND = 2e-6


def bound(frames):
    return BOUND * max(1, frames / 1000)


def mpq(c):
    return mp.mpf(c.numerator) / c.denominator


def mpv(v):
    return tuple(mpq(c) for c in v)


TURN_BACK, STRAIGHT, STEEP = mpq(m.TURN_BACK), mpq(m.STRAIGHT), mpq(m.STEEP)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def less(r, k, v):
    return tuple(r[i] - k * v[i] for i in range(3))


def unit(v):
    n = mp.sqrt(dot(v, v))
    return tuple(c / n for c in v)


def sky_square(d):
    return (-d[1] * d[0], 1 - d[1] * d[1], -d[1] * d[2])


def sky_up(d):
    s = sky_square(d)
    p = less(s, dot(s, d), d)
    if (d[0] == 0 and d[2] == 0) or all(c == 0 for c in p):
        return (mp.mpf(0), mp.mpf(0), mp.mpf(-1 if d[1] > 0 else 1))
    return unit(p)


def square_to(r, d):
    p = less(r, dot(r, d), d)
    return sky_up(d) if all(c == 0 for c in p) else unit(p)


def turned(up, last, d):
    if d == last:
        return up
    n = tuple(last[i] + d[i] for i in range(3))
    if dot(n, n) < TURN_BACK:
        return square_to(up, d)
    u = unit(n)
    r = less(up, 2 * dot(up, u), u)
    return square_to(less(r, 2 * dot(r, d), d), d)


def rolls_back(last, d):
    g = tuple(d[i] - last[i] for i in range(3))
    return dot(g, g) <= STRAIGHT and d[0] * d[0] + d[2] * d[2] >= STEEP


def rolled_back(u, d):
    s = sky_square(d)
    if not dot(u, s) > 0:
        return u
    target = sky_up(d)
    if m.ROLL_SCALE * dot(u, target) >= m.ROLL_COS:
        return target
    w = cross(d, u)
    sin = -m.ROLL_SIN if dot(w, target) < 0 else m.ROLL_SIN
    return square_to(tuple(m.ROLL_COS * u[i] + sin * w[i] for i in range(3)), d)


def orient_frames(frames):
    """The method of exact_model.orient_frames, in mpmath."""
    ups, rights = [], []
    up = last = None
    for k, frame in enumerate(frames):
        d, moving = mpv(frame[2]), k == 0 or frame[0] != frames[k - 1][0]
        if up is None:
            up = sky_up(d)
        else:
            u = turned(up, last, d)
            up = rolled_back(u, d) if moving and rolls_back(last, d) else u
        last = d
        ups.append(up)
        rights.append(cross(up, d))
    return ups, rights


def error(points, even):
    """The largest error of a component of the up or right vector."""
    frames = m.hermite(points, True, even, True)
    ups, rights = m.orient_frames(frames)
    exact_ups, exact_rights = orient_frames(frames)
    worst = 0
    for got, want in zip(ups + rights, exact_ups + exact_rights):
        worst = max([worst] + [abs(mpv(got)[i] - want[i]) for i in range(3)])
    return float(worst), len(frames)


def main():
    names = sys.argv[1:]
    paths = [(n, m.read_points(n)) for n in names]
    for seed in range(10):
        paths.append(("random%d" % seed, m.read_points_text(m.random_path(seed))))
    worst, where = 0.0, "none"  # the largest error over its bound
    for name, points in paths:
        for even in (False, True):
            err, frames = error(points, even)
            if err / bound(frames) > worst:
                worst = err / bound(frames)
                where = "%.2g, %s%s, %d frames, bound %.0e" % (
                    err, name, " --even-speed" if even else "", frames, bound(frames))
    print("up and right vectors: largest error %.2f of its bound (%s)" % (worst, where))
    print("%d paths" % len(paths))
    sys.exit(1 if worst > 1 else 0)


if __name__ == "__main__":
    main()

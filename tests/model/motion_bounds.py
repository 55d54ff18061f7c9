#!/usr/bin/env python3
"""How far tragora's --motion and --even-speed are from the exact motion.

The tool computes arc length and its inverse by a fixed method (Simpson's
rule on 64 panels a segment, a cubic inside each panel, 24 steps of
bisection; src/path/motion.h); exact_model.py follows that method rounding
for rounding, and the agreement tests show that it predicts the tool's
bytes.  This script takes the method's values from exact_model.py and
compares them with the exact motion of the same curve, computed with mpmath
at 24 digits (the arc length by adaptive Gauss-Legendre quadrature, its
inverse by Newton's iteration on it), over the examples, the fixtures and a
fixed set of random paths, and fails when an error passes its bound:

- HERMITE_DIST (--motion): the distance from the segment's start off the
  exact one by at most the bound times the segment's length (HERMITE_DIST
  adds the lengths of the segments before, each within the bound, and is
  rounded to a float);
- the placement (--even-speed): a frame placed at the fraction f of its
  segment's length lies where the exact length from the segment's start is
  f L within the bound times L;
- HERMITE_DIR: each component within the bound of the exact unit tangent's
  (where the speed is not zero);
each with two bounds: one for segments whose speed stays above a fiftieth of
their mean speed, and a larger one for segments that come close to a stop
inside (there the speed has a sharp dip that the panels resolve less well);
and prints the largest errors reached, relative to those bounds.

usage: motion_bounds.py [control-points.txt ...]
"""
import sys

import mpmath as mp

import exact_model as m

mp.mp.dps = 24

# The bounds the tests hold the method to (the largest errors reached are
# printed; the guide, docs/guide.md, states both).
BOUNDS = {  # (smooth segments, segments near a stop)
    "dist": (4e-7, 2e-6),
    "place": (2e-7, 2e-5),
    "dir": (2e-6, 2e-6),
}


class Exact:
    """The exact curve of one segment, its speed and arc length."""

    def __init__(self, p1, d1, p2, d2):
        P1, D1, P2, D2 = ([mp.mpf(c.numerator) / c.denominator for c in v]
                          for v in (p1, d1, p2, d2))
        self.a = [2 * P1[i] - 2 * P2[i] + D1[i] + D2[i] for i in range(3)]
        self.b = [-3 * P1[i] + 3 * P2[i] - 2 * D1[i] - D2[i] for i in range(3)]
        self.c = D1
        self.d = P1
        self.known = {mp.mpf(0): mp.mpf(0)}  # t -> length from 0

    def pos(self, t):
        return [((self.a[i] * t + self.b[i]) * t + self.c[i]) * t + self.d[i] for i in range(3)]

    def vel(self, t):
        return [(3 * self.a[i] * t + 2 * self.b[i]) * t + self.c[i] for i in range(3)]

    def speed(self, t):
        return mp.sqrt(sum(v * v for v in self.vel(t)))

    def length(self, t):
        """The arc length from 0 to t, from the nearest known point below."""
        t = mp.mpf(t)
        below = max(k for k in self.known if k <= t)
        a = self.known[below]
        if t > below:
            a += mp.quad(self.speed, mp.linspace(below, t, 3), method="gauss-legendre")
        self.known[t] = a
        return a

    def inverse(self, target, start):
        """The t at which the arc length is target, by Newton from start."""
        t = mp.mpf(start)
        for _ in range(30):
            s = self.speed(t)
            if s == 0:
                break
            step = (self.length(t) - target) / s
            t -= step
            if abs(step) < mp.mpf(10) ** -25:
                break
        return t


def frac(x):
    return mp.mpf(x.numerator) / x.denominator


def near_stop(exact, total):
    """True when the speed comes below a fiftieth of its mean inside."""
    return min(exact.speed(mp.mpf(i) / 512) for i in range(1, 512)) < total / 50


def check(points, worst, name):
    for cur, last, divisor, p1, d1, p2, d2 in m.segments(points):
        delta = m.flt(m.ext(m.Fraction(1) / divisor))
        seg = m.Segment(p1, d1, p2, d2)
        exact = Exact(p1, d1, p2, d2)
        total = exact.length(1)
        w = worst[near_stop(exact, total)]
        start = 0
        for t in m.frame_ts(last, delta):
            # The distance from the segment's start at today's t, which
            # HERMITE_DIST adds to the lengths of the segments before.
            err = abs(frac(seg.distance(t)) - exact.length(frac(t))) / max(total, 1)
            w["dist"] = max(w["dist"], (float(err), name))
            # HERMITE_DIR where the velocity is not zero.
            v = seg.velocity(t)
            # (past an end at rest the tool keeps the arrival's direction)
            if not m.is_zero(v) and not (t > 1 and m.is_zero(d2)):
                u = m.unit(v)
                ev = exact.vel(frac(t))
                n = mp.sqrt(sum(c * c for c in ev))
                if n > 0:
                    e = max(abs(frac(u[i]) - ev[i] / n) for i in range(3))
                    w["dir"] = max(w["dir"], (float(e), name))
            # The placement at an even speed, up to the segment's end.
            if seg.total > 0 and not t > 1:
                placed, start = seg.place(m.ext(t * seg.total), start)
                target = frac(t) * total
                err = abs(exact.length(frac(placed)) - target) / total
                w["place"] = max(w["place"], (float(err), name))


def main():
    names = sys.argv[1:]
    paths = [(n, m.read_points(n)) for n in names]
    for seed in range(10):
        paths.append(("random%d" % seed, m.read_points_text(m.random_path(seed))))
    worst = [{"dist": (0.0, ""), "place": (0.0, ""), "dir": (0.0, "")} for _ in range(2)]
    for name, points in paths:
        check(points, worst, name)
    failed = False
    for kind, label in ((0, "smooth"), (1, "near a stop")):
        for key, what in (("dist", "distance (of the segment's length)"),
                          ("place", "even placement (of the segment's length)"),
                          ("dir", "direction")):
            err, where = worst[kind][key]
            bound = BOUNDS[key][kind]
            print("%-12s %-42s largest error %.2g (%s), bound %.0e"
                  % (label, what, err, where or "none", bound))
            failed = failed or err > bound
    print("%d paths" % len(paths))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

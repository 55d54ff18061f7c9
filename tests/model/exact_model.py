#!/usr/bin/env python3
"""An independent model of tragora's arithmetic, in exact rational numbers.

Every operation of the path formulas is computed exactly and then rounded to
the 64-bit significand of x86 extended precision; every stored quantity is
rounded to a 32-bit float.  Python's "%f" is correctly rounded with ties to
even, as the C library's is.  Given a control-point file of well-formed
records, it prints the include file that tragora must write, so that a test
can compare the two byte for byte.  Comments in the file are skipped as
tragora skips them.

usage: exact_model.py [--motion] [--even-speed] [--orient] control-points.txt > expected.inc
       exact_model.py --compare path/to/tragora [--options "--motion"] [control-points.txt ...]
The second form runs tragora on each file and on a fixed set of random paths,
without options, with --motion, --even-speed and both, and with --orient
alone, with --motion and with both, and fails on the first include file that
differs from the model's; --options gives one set of options instead (an
empty string for none).

With --motion and --even-speed the model follows the tool's fixed method for
the velocity, the direction, the arc length and its inverse (see
src/path/motion.h) rounding for rounding; tests/model/motion_bounds.py
measures how far that method is from the exact values.  With --orient it
follows the up vector's method (src/path/orient.h) in the same way, and
tests/model/orient_bounds.py measures its rounding.  Where
TRAGORA_EMULATOR is set (cross builds: qemu-aarch64, wine64) tragora runs
under it; a Windows build must end every line with CR LF.
"""
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction


def round_bits(x, bits, min_exp=None):
    """Rounds x to nearest-even with `bits` significant bits; below 2**min_exp
    the quantum stays that of the smallest normal (gradual underflow).  In
    integers: x = n / d, its exponent e from the lengths of n and d."""
    x = Fraction(x)
    n, d = x.numerator, x.denominator
    if n == 0:
        return x
    sign = -1 if n < 0 else 1
    a = abs(n)
    e = a.bit_length() - d.bit_length()
    if (a < d << e) if e >= 0 else (a << -e < d):
        e -= 1
    if min_exp is not None and e < min_exp:
        e = min_exp
    shift = bits - 1 - e  # x / quantum = a * 2^shift / d
    if shift >= 0:
        q, r = divmod(a << shift, d)
        den = d
    else:
        den = d << -shift
        q, r = divmod(a, den)
    if 2 * r > den or (2 * r == den and q % 2 == 1):
        q += 1
    if shift >= 0:
        return Fraction(sign * q, 1 << shift)
    return Fraction(sign * q << -shift)


EXT_BITS = 64  # the significand of the intermediate results


def ext(x):
    return round_bits(x, EXT_BITS)


def flt(x):
    return round_bits(x, 24, -126)


def dbl(x):
    return round_bits(x, 53, -1022)


def weights(t):
    """The four Hermite weights at the float t."""
    t2 = flt(ext(t * t))
    t3 = flt(ext(t2 * t))
    c1 = flt(ext(ext(ext(2 * t3) - ext(3 * t2)) + 1))
    c2 = flt(ext(ext(-2 * t3) + ext(3 * t2)))
    c3 = flt(ext(ext(t3 - ext(2 * t2)) + t))
    c4 = flt(ext(t3 - t2))
    return c1, c2, c3, c4


def combine(p1, p2, d1, d2, w):
    """w1 p1 + w2 p2 + w3 d1 + w4 d2 per coordinate, left to right, as floats."""
    out = []
    for i in range(3):
        s = ext(p1[i] * w[0])
        s = ext(s + ext(p2[i] * w[1]))
        s = ext(s + ext(d1[i] * w[2]))
        s = ext(s + ext(d2[i] * w[3]))
        out.append(flt(s))
    return tuple(out)


def is_corner(points, cur):
    """True when the segment from points[cur] is a corner: a frame count of
    0 before a point that repeats its position (equal as floats) and is not
    the last one.  It gives no frames and takes no part in the motion."""
    return points[cur][2] == 0 and cur + 2 < len(points) and \
        points[cur][0] == points[cur + 1][0]


def segments(points):
    """The segments that show frames, as the generator walks them: (index of
    the start, divisor, start position, start tangent, end position, end
    tangent)."""
    n = len(points)
    cur, nxt = 0, 1
    zero = ((0, 0, 0), (0, 0, 0), 0)
    while True:
        last = nxt == n - 1
        divisor = points[cur][2] - (1 if last else 0)
        p2, d2 = (points[nxt] if nxt < n else zero)[:2]
        if not is_corner(points, cur):
            yield cur, last, divisor, points[cur][0], points[cur][1], p2, d2
        if nxt < n - 1:
            cur += 1
            nxt += 1
        else:
            break


def frame_ts(last, delta):
    """Today's parameter t of every frame of a segment, in order."""
    thr = dbl(Fraction("0.999999"))
    t = Fraction(0)
    while True:
        yield t
        t = flt(ext(delta + t))
        if last:
            done = not (t < ext(delta + thr))
        else:
            done = not (t < thr)
        if done:
            break


def hermite(points, motion=False, even=False, orient=False):
    """Returns the frames: each a position (x, y, z) of exact floats, or with
    motion or even, a tuple (position, velocity, direction, distance); orient
    computes the motion too."""
    if motion or even or orient:
        return motion_path(points, motion or orient, even)
    out = []
    for cur, last, divisor, p1, d1, p2, d2 in segments(points):
        delta = flt(ext(Fraction(1) / divisor))
        for t in frame_ts(last, delta):
            out.append(combine(p1, p2, d1, d2, weights(t)))
    return out


# --- --motion and --even-speed, following the tool's method (src/path/motion.h)
# operation by operation: 1/sqrt by three Newton steps from a float's bits, arc
# length by Simpson's rule on 128 panels with a cubic inside each, its inverse
# by 24 steps of bisection.

PANELS = 128
BISECTION_STEPS = 24
NEWTON_STEPS = 3


def float_bits(v):
    return struct.unpack("<I", struct.pack("<f", float(v)))[0]


def bits_float(b):
    return Fraction(struct.unpack("<f", struct.pack("<I", b))[0])


def float_field(v):
    """The exponent field of the float v (255 beyond the float range)."""
    return 255 if abs(v) >= 2 ** 128 else (float_bits(v) >> 23) & 0xFF


def scaled(w):
    """w scaled to a largest exponent of 0, 2^e undoing it, 1/sqrt(|w'|^2)
    and |w'|^2."""
    field = max((float_bits(c) >> 23) & 0xFF for c in w)
    e = -126 if field == 0 else field - 127
    s = [c * Fraction(2) ** -e for c in w]
    sq = ext(ext(ext(s[0] * s[0]) + ext(s[1] * s[1])) + ext(s[2] * s[2]))
    y = bits_float(0x5F3759DF - (float_bits(flt(sq)) >> 1))
    check_unscaled(w, e, sq, y)
    for _ in range(NEWTON_STEPS):
        y = ext(y * ext(Fraction(3, 2) - ext(ext(ext(Fraction(1, 2) * sq) * y) * y)))
    return s, Fraction(2) ** e, y, sq


def check_unscaled(w, e, sq, y):
    """The tool's shortcut: where the float of |w|^2 computed without the
    scaling has an exponent field from 4 to 251, it takes q and 1/sqrt(q)
    from w as it is (src/path/motion.h, Unscaled).  That q is the scaled one
    times 4^e, each rounding to 64 bits (with no exponent limit) keeping the
    factor; its first estimate, from q's float, must be the scaled one's
    times 2^-e, as checked here on every vector met, and then every later
    rounding keeps the factors, so that its length and unit vector are the
    method's bit for bit."""
    usq = sq * Fraction(4) ** e
    if 4 <= float_field(flt(usq)) <= 251:
        uy = bits_float(0x5F3759DF - (float_bits(flt(usq)) >> 1))
        assert uy == y * Fraction(2) ** -e, ("unscaled", w)


def length(w):
    s, back, y, sq = scaled(w)
    return ext(ext(sq * y) * back)


def unit(w):
    s, back, y, sq = scaled(w)
    return tuple(flt(ext(c * y)) for c in s)


def exact_difference(a, b):
    """The tool's test that the float difference a - b is exact in 64 bits:
    a zero, or exponent fields (a subnormal's counted as 1) at most 39 apart."""
    if a == 0 or b == 0:
        return True
    fa, fb = (max(float_field(c), 1) for c in (a, b))
    return abs(fa - fb) <= 39


def is_zero(w):
    return all(c == 0 for c in w)


def velocity_weights(t):
    t2 = flt(ext(t * t))
    d1 = flt(ext(ext(6 * t2) - ext(6 * t)))
    d3 = flt(ext(ext(ext(3 * t2) - ext(4 * t)) + 1))
    d4 = flt(ext(ext(3 * t2) - ext(2 * t)))
    return d1, -d1, d3, d4


def bend_weights(t):
    e1 = flt(ext(ext(12 * t) - 6))
    e3 = flt(ext(ext(6 * t) - 4))
    e4 = flt(ext(ext(6 * t) - 2))
    return e1, -e1, e3, e4


TURN_WEIGHTS = (12, -12, 6, 6)


class Segment:
    def __init__(self, p1, d1, p2, d2):
        self.ends = (p1, p2, d1, d2)
        self.simpson = ext(Fraction(1, 6 * PANELS))
        self.speed = {}
        self.cum = [Fraction(0)]
        self.b = []
        while len(self.b) < PANELS:
            self.add_panel()
        self.total = self.cum[PANELS]

    def comb(self, w):
        p1, p2, d1, d2 = self.ends
        # The tool's shortcut where P1 - P2 is exact in every coordinate: it
        # takes (P1 - P2) w1 for the two position terms (w2 = -w1), products
        # of floats and so exact, whose sum then rounds as that one product
        # does; the terms after it are the same.
        if all(exact_difference(p1[i], p2[i]) for i in range(3)):
            assert w[1] == -w[0], ("weights", w)
            assert all(ext(p1[i] - p2[i]) == p1[i] - p2[i] for i in range(3)), ("gap", p1, p2)
        return combine(p1, p2, d1, d2, w)

    def velocity(self, t):
        return self.comb(velocity_weights(t))

    def node_speed(self, i):
        if i not in self.speed:
            v = self.velocity(flt(Fraction(i, 2 * PANELS)))
            self.speed[i] = Fraction(0) if is_zero(v) else length(v)
        return self.speed[i]

    def add_panel(self):
        j = len(self.b)
        s0, s1, s2 = (self.node_speed(2 * j + k) for k in range(3))
        i = ext(ext(ext(s0 + ext(4 * s1)) + s2) * self.simpson)
        m0, m1 = s0 / PANELS, s2 / PANELS
        self.b.append((m0, ext(ext(ext(3 * i) - ext(2 * m0)) - m1),
                       ext(ext(ext(-2 * i) + m0) + m1)))
        self.cum.append(ext(self.cum[j] + i))

    def cubic(self, j, u):
        b1, b2, b3 = self.b[j]
        return ext(ext(ext(ext(ext(b3 * u) + b2) * u) + b1) * u)

    def distance(self, t):
        j = min(int(t * PANELS), 2 * PANELS - 1)
        while len(self.b) <= j:
            self.add_panel()
        return ext(self.cum[j] + self.cubic(j, t * PANELS - j))

    def place(self, target, start):
        if not target < self.total:
            return Fraction(1), start
        j = start
        while j + 1 < PANELS and not target < self.cum[j + 1]:
            j += 1
        r = ext(target - self.cum[j])
        u = Fraction(0)
        if r > 0:
            lo, step = Fraction(0), Fraction(1, 2)
            for _ in range(BISECTION_STEPS):
                if self.cubic(j, lo + step) < r:
                    lo = lo + step
                step /= 2
            u = lo + step
        return flt(ext(ext(j + u) / PANELS)), j

    def direction_of(self, w):
        return None if is_zero(w) else unit(w)

    def comb_for_direction(self, w):
        """The sum for a direction alone: where it is beyond the float range,
        the sum at a 64th of its size (the weights times 1/64, exact)."""
        v = self.comb(w)
        if all(abs(c) < 2 ** 128 for c in v):
            return v
        return self.comb(tuple(flt(Fraction(c) / 64) for c in w))

    def after(self, t):
        return self.direction_of(self.comb_for_direction(bend_weights(t))) or \
            self.direction_of(self.comb_for_direction(TURN_WEIGHTS))

    def before(self, t):
        bend = self.comb_for_direction(bend_weights(t))
        return self.direction_of(tuple(-c for c in bend)) or \
            self.direction_of(self.comb_for_direction(TURN_WEIGHTS))

    def leaving(self):
        return self.direction_of(self.ends[2]) or self.after(Fraction(0))

    def arriving(self):
        return self.direction_of(self.ends[3]) or self.before(Fraction(1))


def motion_path(points, motion, even):
    out = []
    base = Fraction(0)
    arrival = None
    segs = list(segments(points))
    for n, (cur, last, divisor, p1, d1, p2, d2) in enumerate(segs):
        delta = flt(ext(Fraction(1) / divisor))
        seg = Segment(p1, d1, p2, d2)
        length_ = seg.total
        even_step = ext(length_ * delta)
        seg_even = even and length_ > 0
        start = 0
        for t in frame_ts(last, delta):
            placed = t
            even_frame = seg_even and not t > 1
            if even_frame:
                placed, start = seg.place(ext(t * length_), start)
            pos = combine(p1, p2, d1, d2, weights(placed))
            if not motion:
                out.append(pos)
                continue
            v = seg.velocity(placed)
            direction = None
            if placed > 1 and is_zero(d2):  # past an end at rest
                direction = seg.arriving()
            if direction is None:
                direction = seg.direction_of(v)
            if direction is None:
                if placed == 0:
                    direction = seg.leaving() if seg_even else None
                else:
                    direction = seg.before(placed)
            if direction is None:
                if arrival is None:
                    for later in segs[n:]:
                        arrival = Segment(later[3], later[4], later[5], later[6]).leaving()
                        if arrival is not None:
                            break
                    else:
                        arrival = (0, 0, 1)
                direction = arrival
            if even_frame:
                dist = ext(base + ext(t * length_))
                vel = tuple(flt(ext(c * even_step)) for c in direction)
            else:
                dist = ext(base + seg.distance(placed))
                vel = tuple(flt(ext(c * delta)) for c in v)
            out.append((pos, vel, direction, flt(dist)))
        base = ext(base + length_)
        a = seg.arriving()
        if a is not None:
            arrival = a
    return out


# --- --orient, following the tool's method (src/path/orient.h) operation by
# operation: the up vector turned by two reflections from frame to frame,
# rolled back toward the sky's up on straight legs by the rotation whose
# cosine and sine are 3248/3250 and 114/3250.

TURN_BACK = Fraction(1, 1024)
STRAIGHT = Fraction(1, 65536)
STEEP = Fraction(1, 64)
ROLL_COS, ROLL_SIN, ROLL_SCALE = 3248, 114, 3250


def o_dot(a, b):
    return ext(ext(ext(a[0] * b[0]) + ext(a[1] * b[1])) + ext(a[2] * b[2]))


def o_cross(a, b):
    return (flt(ext(a[1] * b[2] - a[2] * b[1])), flt(ext(a[2] * b[0] - a[0] * b[2])),
            flt(ext(a[0] * b[1] - a[1] * b[0])))


def o_less(r, k, m):
    return tuple(flt(ext(r[i] - ext(k * m[i]))) for i in range(3))


def o_reflect(r, m):
    return o_less(r, ext(2 * o_dot(r, m)), m)


def o_sky_square(d):
    return (flt(ext(0 - d[1] * d[0])), flt(ext(1 - d[1] * d[1])), flt(ext(0 - d[1] * d[2])))


def o_sky_up(d):
    """The sky's up square to d, made square once more, of length 1."""
    s = o_sky_square(d)
    p = o_less(s, o_dot(s, d), d)
    if (d[0] == 0 and d[2] == 0) or is_zero(p):
        return (Fraction(0), Fraction(0), Fraction(-1 if d[1] > 0 else 1))
    return unit(p)


def o_square_to(r, d):
    p = o_less(r, o_dot(r, d), d)
    return o_sky_up(d) if is_zero(p) else unit(p)


def o_turned(up, last, d):
    if d == last:
        return up
    n = tuple(flt(ext(last[i] + d[i])) for i in range(3))
    if o_dot(n, n) < TURN_BACK:
        return o_square_to(up, d)
    r = o_reflect(up, unit(n))
    return o_square_to(o_reflect(r, d), d)


def o_rolls_back(last, d):
    g = tuple(flt(ext(d[i] - last[i])) for i in range(3))
    return not STRAIGHT < o_dot(g, g) and not ext(d[0] * d[0] + d[2] * d[2]) < STEEP


def o_rolled_back(u, d):
    s = o_sky_square(d)
    if not 0 < o_dot(u, s):
        return u
    target = o_sky_up(d)
    if not ext(ROLL_SCALE * o_dot(u, target)) < ROLL_COS:
        return target
    w = o_cross(d, u)
    sin = -ROLL_SIN if o_dot(w, target) < 0 else ROLL_SIN
    v = tuple(flt(ext(ROLL_COS * u[i] + sin * w[i])) for i in range(3))
    return o_square_to(v, d)


def orient_frames(frames):
    """The up and right vectors of the frames (position, velocity,
    direction, distance) of a path with --orient; a frame moves on where its
    position is not the one before's."""
    ups, rights = [], []
    up = last = None
    for k, frame in enumerate(frames):
        d, moving = frame[2], k == 0 or frame[0] != frames[k - 1][0]
        if up is None:
            up = o_sky_up(d)
        else:
            u = o_turned(up, last, d)
            up = o_rolled_back(u, d) if moving and o_rolls_back(last, d) else u
        last = d
        ups.append(up)
        rights.append(o_cross(up, d))
    return ups, rights


ORIENT_LINE = "// --orient: HERMITE_DIR, HERMITE_UP, HERMITE_RIGHT and HERMITE_TURN in every case\n"


def orient_lines(frame, up, right, motion):
    """The lines --orient adds to a frame's case."""
    o = []
    if not motion:
        o.append("        #declare HERMITE_DIR = %s;\n" % vector(frame[2]))
    o.append("        #declare HERMITE_UP = %s;\n" % vector(up))
    o.append("        #declare HERMITE_RIGHT = %s;\n" % vector(right))
    o.append("        #declare HERMITE_TURN = transform { matrix <%s, %s, %s, 0,0,0> }\n" %
             tuple(",".join(fmt(c) for c in v) for v in (right, up, frame[2])))
    return o


def fmt(v):
    s = "%f" % float(v)
    if s.startswith("-") and s.strip("-0.") == "":
        s = s[1:]
    return s


def read_points(name):
    with open(name, "rb") as f:
        return read_points_text(f.read().decode("latin-1"))


def read_words(text):
    """The words of a control-point file: up to a Ctrl-Z, after a UTF-8 byte
    order mark, without the comments ('#' or '//' where a word begins, to the
    end of the line; LF, CR LF and CR end lines)."""
    text = text.split("\x1a")[0]
    if text.startswith("\xef\xbb\xbf"):
        text = text[3:]
    words = []
    for line in re.split(r"\r\n|\r|\n", text):
        for word in re.split(r"[ \t\v\f]+", line):
            if word.startswith("#") or word.startswith("//"):
                break
            if word:
                words.append(word)
    return words


def read_points_text(text):
    words = read_words(text)
    points = []
    for k in range(0, len(words), 7):
        w = words[k:k + 7]
        points.append(((flt(Fraction(w[0])), flt(Fraction(w[1])), flt(Fraction(w[2]))),
                       (flt(Fraction(w[3])), flt(Fraction(w[4])), flt(Fraction(w[5]))),
                       int(w[6])))
    return points


MOTION_LINE = "// --motion: HERMITE_VEL (per frame), HERMITE_DIR and HERMITE_DIST in every case\n"
EVEN_LINE = "// --even-speed: the frames of each segment at equal distances along it\n"


def vector(v):
    return "<%s,%s,%s>" % tuple(fmt(c) for c in v)


def include_file(points, motion=False, even=False, orient=False):
    """The text of the include file for these control points."""
    frames = hermite(points, motion, even, orient)
    if orient:
        ups, rights = orient_frames(frames)
    o = []
    o.append("// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n")
    o.append("// Echoing %d Control Points\n" % len(points))
    for p, d, f in points:
        o.append("// %s %s %s   %s %s %s   %d\n" % (tuple(fmt(v) for v in p + d) + (f,)))
    if motion:
        o.append(MOTION_LINE)
    if even:
        o.append(EVEN_LINE)
    if orient:
        o.append(ORIENT_LINE)
    o.append("\n#switch(HERMITE_FRAME)\n")
    for k, frame in enumerate(frames):
        o.append("    #case (%d)\n" % k)
        if motion or orient:
            pos, vel, direction, dist = frame[:4]
        else:
            pos = frame
        o.append("        #declare HERMITE_VEC = %s;\n" % vector(pos))
        if motion:
            o.append("        #declare HERMITE_VEL = %s;\n" % vector(vel))
            o.append("        #declare HERMITE_DIR = %s;\n" % vector(direction))
            o.append("        #declare HERMITE_DIST = %s;\n" % fmt(dist))
        if orient:
            o.extend(orient_lines(frame, ups[k], rights[k], motion))
        o.append("        #break;\n")
    o.append("    #else\n")
    o.append("        #error \"Invalid Hermite Frame\"\n")
    o.append("#end // switch HERMITE_FRAME\n")
    return "".join(o)


def random_path(seed):
    """A control-point file of a few segments with assorted decimals."""
    rng = random.Random(seed)
    lines = []
    for _ in range(rng.randint(1, 6)):
        v = [round(rng.uniform(-50, 50), rng.randint(0, 7)) for _ in range(6)]
        lines.append(" ".join(repr(x) for x in v) + " %d\n" % rng.randint(2, 120))
    return "".join(lines)


OPTION_SETS = ([], ["--motion"], ["--even-speed"], ["--motion", "--even-speed"], ["--orient"],
               ["--motion", "--orient"], ["--motion", "--even-speed", "--orient"])


def compare(binary, names, option_sets=OPTION_SETS):
    """Runs tragora on every file with each set of options (given after the
    names, as a user may) and compares its include files with the model's."""
    emulator = os.environ.get("TRAGORA_EMULATOR", "").split()
    count = 0
    with tempfile.TemporaryDirectory() as tmp:
        for seed in range(40):
            name = os.path.join(tmp, "random%d.txt" % seed)
            with open(name, "w") as f:
                f.write(random_path(seed))
            names.append(name)
        for name in names:
            points = read_points(name)
            for options in option_sets:
                out = os.path.join(tmp, "out.inc")
                status = subprocess.run(emulator + [binary, name, out] + options).returncode
                what = " ".join([name] + options)
                if status != 1:
                    print("%s: tragora ended with status %d" % (what, status))
                    return 1
                with open(out, "rb") as f:
                    got = f.read().decode()
                if binary.endswith(".exe"):
                    if got.count("\r\n") != got.count("\n"):
                        print("%s: not every line ends with CR LF" % what)
                        return 1
                    got = got.replace("\r\n", "\n")
                if got != include_file(points, "--motion" in options, "--even-speed" in options,
                                       "--orient" in options):
                    print("%s: include file differs from the exact model" % what)
                    return 1
                count += 1
    print("%d include files agree with the exact model" % count)
    return 0


def main():
    if sys.argv[1] == "--compare":
        # --compare tragora [--options "--motion ..."] files: one set only
        if len(sys.argv) > 4 and sys.argv[3] == "--options":
            sys.exit(compare(sys.argv[2], sys.argv[5:], [sys.argv[4].split()]))
        sys.exit(compare(sys.argv[2], sys.argv[3:]))
    args = sys.argv[1:]
    motion = "--motion" in args
    even = "--even-speed" in args
    orient = "--orient" in args
    names = [a for a in args if a not in ("--motion", "--even-speed", "--orient")]
    sys.stdout.write(include_file(read_points(names[0]), motion, even, orient))


if __name__ == "__main__":
    main()

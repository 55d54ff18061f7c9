#!/usr/bin/env python3
"""An independent model of tragora's arithmetic, in exact rational numbers.

Every operation of the path formulas is computed exactly and then rounded to
the 64-bit significand of x86 extended precision; every stored quantity is
rounded to a 32-bit float.  Python's "%f" is correctly rounded with ties to
even, as the C library's is.  Given a control-point file of well-formed
records, it prints the include file that tragora must write, so that a test
can compare the two byte for byte.

usage: exact_model.py control-points.txt > expected.inc
"""
import sys
from fractions import Fraction


def round_bits(x, bits, min_exp=None):
    """Rounds x to nearest-even with `bits` significant bits; below 2**min_exp
    the quantum stays that of the smallest normal (gradual underflow)."""
    x = Fraction(x)
    if x == 0:
        return x
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    if min_exp is not None and e < min_exp:
        e = min_exp
    quantum = Fraction(2) ** (e - bits + 1)
    q, r = divmod(a, quantum)
    q = int(q)
    if r * 2 > quantum or (r * 2 == quantum and q % 2 == 1):
        q += 1
    return sign * q * quantum


def ext(x):
    return round_bits(x, 64)


def flt(x):
    return round_bits(x, 24, -126)


def dbl(x):
    return round_bits(x, 53, -1022)


def frac_of_decimal(text):
    return Fraction(text)


def hermite(points):
    """Returns the frame positions, each an (x, y, z) of exact floats."""
    out = []
    thr = dbl(Fraction("0.999999"))
    n = len(points)
    cur, nxt = 0, 1
    zero = ((0, 0, 0), (0, 0, 0), 0)
    while True:
        last = nxt == n - 1
        divisor = points[cur][2] - (1 if last else 0)
        delta = flt(ext(Fraction(1) / divisor))
        t = Fraction(0)
        p1, d1 = points[cur][0], points[cur][1]
        p2, d2 = (points[nxt] if nxt < n else zero)[:2]
        while True:
            t2 = flt(ext(t * t))
            t3 = flt(ext(t2 * t))
            c1 = flt(ext(ext(ext(2 * t3) - ext(3 * t2)) + 1))
            c2 = flt(ext(ext(-2 * t3) + ext(3 * t2)))
            c3 = flt(ext(ext(t3 - ext(2 * t2)) + t))
            c4 = flt(ext(t3 - t2))
            pos = []
            for i in range(3):
                s = ext(p1[i] * c1)
                s = ext(s + ext(p2[i] * c2))
                s = ext(s + ext(d1[i] * c3))
                s = ext(s + ext(d2[i] * c4))
                pos.append(flt(s))
            out.append(tuple(pos))
            t = flt(ext(delta + t))
            if last:
                done = not (t < ext(delta + thr))
            else:
                done = not (t < thr)
            if done:
                break
        if nxt < n - 1:
            cur += 1
            nxt += 1
        else:
            break
    return out


def fmt(v):
    s = "%f" % float(v)
    if s.startswith("-") and s.strip("-0.") == "":
        s = s[1:]
    return s


def main():
    words = open(sys.argv[1]).read().replace("\x1a", " \x1a").split("\x1a")[0].split()
    points = []
    for k in range(0, len(words), 7):
        w = words[k:k + 7]
        points.append(((flt(Fraction(w[0])), flt(Fraction(w[1])), flt(Fraction(w[2]))),
                       (flt(Fraction(w[3])), flt(Fraction(w[4])), flt(Fraction(w[5]))),
                       int(w[6])))
    frames = hermite(points)
    o = sys.stdout
    o.write("// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n")
    o.write("// Echoing %d Control Points\n" % len(points))
    for p, d, f in points:
        o.write("// %s %s %s   %s %s %s   %d\n" % (tuple(fmt(v) for v in p + d) + (f,)))
    o.write("\n#switch(HERMITE_FRAME)\n")
    for k, pos in enumerate(frames):
        o.write("    #case (%d)\n" % k)
        o.write("        #declare HERMITE_VEC = <%s,%s,%s>;\n" % tuple(fmt(v) for v in pos))
        o.write("        #break;\n")
    o.write("    #else\n")
    o.write("        #error \"Invalid Hermite Frame\"\n")
    o.write("#end // switch HERMITE_FRAME\n")


if __name__ == "__main__":
    main()

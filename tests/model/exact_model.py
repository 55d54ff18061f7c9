#!/usr/bin/env python3
"""An independent model of tragora's arithmetic, in exact rational numbers.

Every operation of the path formulas is computed exactly and then rounded to
the 64-bit significand of x86 extended precision; every stored quantity is
rounded to a 32-bit float.  Python's "%f" is correctly rounded with ties to
even, as the C library's is.  Given a control-point file of well-formed
records, it prints the include file that tragora must write, so that a test
can compare the two byte for byte.  Comments in the file are skipped as
tragora skips them.

usage: exact_model.py control-points.txt > expected.inc
       exact_model.py --compare path/to/tragora [control-points.txt ...]
The second form runs tragora on each file and on a fixed set of random paths
and fails on the first include file that differs from the model's.  Where
TRAGORA_EMULATOR is set (cross builds: qemu-aarch64, wine64) tragora runs
under it; a Windows build must end every line with CR LF.
"""
import os
import random
import re
import subprocess
import sys
import tempfile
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


EXT_BITS = 64  # the significand of the intermediate results


def ext(x):
    return round_bits(x, EXT_BITS)


def flt(x):
    return round_bits(x, 24, -126)


def dbl(x):
    return round_bits(x, 53, -1022)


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


def include_file(points):
    """The text of the include file for these control points."""
    frames = hermite(points)
    o = []
    o.append("// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n")
    o.append("// Echoing %d Control Points\n" % len(points))
    for p, d, f in points:
        o.append("// %s %s %s   %s %s %s   %d\n" % (tuple(fmt(v) for v in p + d) + (f,)))
    o.append("\n#switch(HERMITE_FRAME)\n")
    for k, pos in enumerate(frames):
        o.append("    #case (%d)\n" % k)
        o.append("        #declare HERMITE_VEC = <%s,%s,%s>;\n" % tuple(fmt(v) for v in pos))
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


def compare(binary, names):
    emulator = os.environ.get("TRAGORA_EMULATOR", "").split()
    with tempfile.TemporaryDirectory() as tmp:
        for seed in range(40):
            name = os.path.join(tmp, "random%d.txt" % seed)
            with open(name, "w") as f:
                f.write(random_path(seed))
            names.append(name)
        for name in names:
            out = os.path.join(tmp, "out.inc")
            status = subprocess.run(emulator + [binary, name, out]).returncode
            if status != 1:
                print("%s: tragora ended with status %d" % (name, status))
                return 1
            with open(out, "rb") as f:
                got = f.read().decode()
            if binary.endswith(".exe"):
                if got.count("\r\n") != got.count("\n"):
                    print("%s: not every line ends with CR LF" % name)
                    return 1
                got = got.replace("\r\n", "\n")
            if got != include_file(read_points(name)):
                print("%s: include file differs from the exact model" % name)
                return 1
    print("%d include files agree with the exact model" % len(names))
    return 0


def main():
    if sys.argv[1] == "--compare":
        sys.exit(compare(sys.argv[2], sys.argv[3:]))
    sys.stdout.write(include_file(read_points(sys.argv[1])))


if __name__ == "__main__":
    main()

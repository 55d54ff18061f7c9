// Operands that aim at the edges of the software arithmetic's quick cases:
// ties and carries in every rounding, cancellation, shifts at the limits of
// one and two words, products that fit in 64 bits and ties in those that do
// not, numbers just inside and just outside the inline exponent range.  The
// live comparison with the x87 and the recorded vector file draw from here.
#ifndef TRAGORA_SOFTEXT_CASES_H
#define TRAGORA_SOFTEXT_CASES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "path/hermite.h"
#include "path/softext.h"

// The operations a case checks; the numbers are those of the vector file.
enum CaseOp : uint32_t {
    OpAdd = 1,
    OpSub = 2,
    OpMul = 3,
    OpDiv = 4,
    OpLess = 5,
    OpToFloat = 6,
    OpFromFloat = 7,
    OpFromDouble = 8,
    OpWeights = 9,
    OpBlend = 10
};

inline float Bits_Float(uint32_t b)
{
    float f;
    memcpy(&f, &b, 4);
    return f;
}

// The largest spreads of the products' scales that the integer blend takes
// in 64 and in 128 bits (where the build has 128-bit integers; the cases aim
// at both either way).
#if defined(SOFTEXT_WIDE_BLEND)
const int BlendSpread = softext_inline::BlendMaxSpread;
#else
const int BlendSpread = 76;
#endif
const int BlendNarrow = softext_inline::BlendNarrowSpread;

class CaseMaker {
public:
    explicit CaseMaker(uint64_t Seed) : Rng(Seed) {}

    uint64_t Bits() { return Rng(); }

    // A float of any class but infinity and NaN; low significand bits are
    // often all ones or all zeros.
    float Any_Float()
    {
        for (;;) {
            uint32_t b = static_cast<uint32_t>(Rng());
            switch (Rng() % 4) {
            case 0: b |= 0xFF; break;
            case 1: b &= ~0xFFFu; break;
            default: break;
            }
            if (Rng() % 8 == 0) // a float the size of a path's numbers
                b = (b & 0x807FFFFFu) | static_cast<uint32_t>(100 + Rng() % 56) << 23;
            float f = Bits_Float(b);
            if ((b & 0x7F800000u) != 0x7F800000u)
                return f;
        }
    }

    // A 64-bit significand with its top bit set: random, or with a run of
    // ones or zeros at the bottom of some length, or a float's 24 bits, or
    // 40 bits (a product of a float and a small number).
    uint64_t Any_Mant()
    {
        uint64_t m = Rng() | (uint64_t(1) << 63);
        int Run = 1 + static_cast<int>(Rng() % 63);
        uint64_t Low = (uint64_t(1) << Run) - 1;
        switch (Rng() % 6) {
        case 0: return m | Low;
        case 1: return m & ~Low;
        case 2: return m & ~uint64_t(0xFFFFFFFFFFu);
        case 3: return m & ~uint64_t(0xFFFFFFu);
        case 4: return ~uint64_t(0) << (Rng() % 64); // ones then zeros
        default: return m;
        }
    }

    // A normal extended number with an exponent from Lo to Hi.
    SoftExt Any_Ext(int32_t Lo, int32_t Hi)
    {
        int32_t Exp = Lo + static_cast<int32_t>(Rng() % static_cast<uint64_t>(Hi - Lo + 1));
        return SoftExt((Rng() & 1) != 0, Exp, Any_Mant());
    }

    // An exponent near the edge of the inline ranges, of the format or of a
    // path's numbers.
    int32_t Edge_Exp()
    {
        static const int32_t Edges[] = {0, -1, 63, -64, 127, -126, -149, 600, -600,
                                        SoftExt::SumMinExp, SoftExt::SumMaxExp, SoftExt::MinExp,
                                        SoftExt::MaxExp, 8191, -8191};
        return Clamped(Edges[Rng() % (sizeof Edges / sizeof Edges[0])] +
                       static_cast<int32_t>(Rng() % 5) - 2);
    }

    // The exponent moved into the format's range of normal numbers.
    static int32_t Clamped(int32_t Exp)
    {
        return Exp < SoftExt::MinExp ? SoftExt::MinExp : Exp > SoftExt::MaxExp ? SoftExt::MaxExp : Exp;
    }

    // Two operands for a sum: exponents whose difference falls on every
    // shift boundary, a second significand that ties with, carries into or
    // cancels the first.
    void Sum_Pair(SoftExt &a, SoftExt &b)
    {
        static const int Spreads[] = {0, 1, 2, 3, 23, 24, 25, 39, 40, 41, 47, 48, 49, 62, 63, 64,
                                      65, 66, 100, 126, 127, 128, 129, 130, 200, 5000};
        a = Any_Ext(-200, 200);
        if (Rng() % 16 == 0)
            a.Exp = Edge_Exp();
        int d = Spreads[Rng() % (sizeof Spreads / sizeof Spreads[0])];
        if (Rng() % 4 == 0)
            d = static_cast<int>(Rng() % 140);
        b = SoftExt((Rng() & 1) != 0, Clamped(a.Exp - d), Any_Mant());
        switch (Rng() % 7) {
        case 5: // a power of two less a number one or two words below it: the
                // difference falls to the binade below, where the bits
                // shifted out decide a tie
            a.Mant = uint64_t(1) << 63;
            b.Neg = !a.Neg;
            b.Mant = (uint64_t(1) << 63) | (Rng() % 4 == 0 ? ~uint64_t(0) >> 1 : Rng() % 4);
            if (Rng() % 2 == 0) { // half of a number just below 2^64: all but
                                  // the last bits cancel, near the bottom of
                                  // the range too
                b.Mant = ~uint64_t(0) - Rng() % 4;
                if (Rng() % 2 == 0)
                    a.Exp = SoftExt::SumMinExp + static_cast<int32_t>(Rng() % 5) - 3;
                b.Exp = a.Exp - 1;
            }
            break;
        case 0: // the bits shifted out are exactly half a unit of a's last place
            if (d > 0 && d < 64)
                b.Mant = (b.Mant >> d << d) | (uint64_t(1) << (d - 1));
            else if (d == 64)
                b.Mant = uint64_t(1) << 63;
            break;
        case 1: // a near the top of its binade: the sum carries
            a.Mant |= ~uint64_t(0) << 40;
            b.Neg = a.Neg;
            break;
        case 2: // nearly equal magnitudes of opposite signs
            b = SoftExt(!a.Neg, a.Exp - static_cast<int32_t>(Rng() % 2),
                        a.Mant - (Rng() % 4) + (Rng() % 2 == 0 ? 0 : uint64_t(1) << (Rng() % 64)));
            b.Mant |= uint64_t(1) << 63;
            break;
        default: break;
        }
        b.Exp = Clamped(b.Exp);
        if (Rng() % 2 == 0) {
            SoftExt c = a;
            a = b;
            b = c;
        }
    }

    // Two operands for a product: floats, a float and a wide number, and
    // significands whose product ends exactly on a tie.
    void Product_Pair(SoftExt &a, SoftExt &b)
    {
        switch (Rng() % 4) {
        case 0:
            a = SoftExt(Any_Float());
            b = SoftExt(Any_Float());
            break;
        case 1:
            a = SoftExt(Any_Float());
            b = Any_Ext(-300, 300);
            break;
        case 2: { // m 2^(64-j) times B: the low word is m B 2^(64-j) mod 2^64
            int j = 1 + static_cast<int>(Rng() % 4);
            uint64_t m = (uint64_t(1) << (j - 1)) | (Rng() & ((uint64_t(1) << (j - 1)) - 1)) | 1;
            a = SoftExt((Rng() & 1) != 0, static_cast<int32_t>(Rng() % 200) - 100, m << (64 - j));
            b = Any_Ext(-100, 100);
            break;
        }
        default:
            a = Any_Ext(-300, 300);
            b = Any_Ext(-300, 300);
            break;
        }
        if (Rng() % 16 == 0)
            a.Exp = Edge_Exp();
        if (Rng() % 16 == 0)
            b.Exp = Edge_Exp();
        if (Rng() % 16 == 0) { // the product's exponent at an edge of the format
            int32_t Sign = Rng() % 2 == 0 ? 1 : -1;
            a.Exp = Sign * 8191 + static_cast<int32_t>(Rng() % 5) - 2;
            b.Exp = Sign * 8192 + static_cast<int32_t>(Rng() % 5) - 2;
        }
        if (Rng() % 32 == 0)
            b = SoftExt(Rng() % 2 == 0 ? 0.0f : -0.0f);
    }

    // A number to round to float: ties at the 24th bit, carries out of it,
    // the subnormal floats and the edge of overflow.
    SoftExt To_Float_Operand()
    {
        SoftExt e = Any_Ext(-160, 130);
        switch (Rng() % 5) {
        case 0: e.Mant = (e.Mant & ~uint64_t(0xFFFFFFFFFFu)) | (uint64_t(1) << 39); break;
        case 1: e.Mant |= 0xFFFFFF8000000000u; break;
        case 2: e.Exp = 127 - static_cast<int32_t>(Rng() % 2); break;
        case 3: e.Exp = -126 - static_cast<int32_t>(Rng() % 4); break;
        default: break;
        }
        if (Rng() % 64 == 0)
            e = SoftExt(false, SoftExt::MinExp, 0);
        return e;
    }

    // Eight floats A1 B1 A2 B2 A3 B3 A4 B4 of a blend A1 B1 + A2 B2 + A3 B3 +
    // A4 B4, of a path's sizes or aimed at the edges of the integer blend.
    void Blend_Operands(float F[8])
    {
        for (int i = 0; i < 8; i++)
            F[i] = Float_Of(Rng() % 2 == 0, 100 + static_cast<int>(Rng() % 56), Any_Frac());
        int k = 2 + static_cast<int>(Rng() % 3); // a product other than the first
        int Field1 = Field_Of(F[0]) + Field_Of(F[1]);
        switch (Rng() % 10) {
        case 0: { // the products' scales as far apart as each way of the integer
                  // blend takes, or one more, the others sometimes as large as the
                  // first, of its sign
            int Spread = (Rng() % 2 == 0 ? BlendSpread : BlendNarrow) + static_cast<int>(Rng() % 5) - 2;
            if (Rng() % 2 == 0) {
                F[0] = Float_Of(std::signbit(F[0]), Field_Of(F[0]), Any_Frac() | 0x7FF000u);
                F[1] = Float_Of(std::signbit(F[1]), Field_Of(F[1]), Any_Frac() | 0x7FF000u);
                for (int j = 2; j <= 4; j++) {
                    F[2 * j - 2] = F[0];
                    F[2 * j - 1] = F[1];
                }
            }
            Place(F, k, Field1 - Spread, Any_Frac(), Any_Frac());
            break;
        }
        case 1: // a product of few bits just below the last place of the sum before it
                // (a product's top bit is 47 places above its scale, the last place
                // of a sum 63 below its top): exactly half a unit in the last
                // place, or just over or under
            Place(F, k, Field1 - 60 - static_cast<int>(Rng() % 8), Rng() % 8 << 20, 0);
            break;
        case 2: // a power of two less a number 64 or more places below it: the
                // difference rounds up to the power of two or down to all ones
            F[0] = Float_Of(Rng() % 2 == 0, Field_Of(F[0]), 0);
            F[1] = Float_Of(Rng() % 2 == 0, Field_Of(F[1]), 0);
            Place(F, k, Field1 - 63 - static_cast<int>(Rng() % 14), Any_Frac(), Any_Frac());
            break;
        case 3: // the first two products cancel exactly, and sometimes the last two
            F[2] = F[0];
            F[3] = -F[1];
            if (Rng() % 2 == 0) {
                F[6] = F[4];
                F[7] = -F[5];
            }
            break;
        case 4: // zeros of either sign; sometimes every product a -0
            for (int i = 0; i < 8; i++)
                if (Rng() % 4 == 0)
                    F[i] = Rng() % 2 == 0 ? 0.0f : -0.0f;
            if (Rng() % 4 == 0)
                for (int i = 0; i < 8; i += 2) {
                    F[i] = Rng() % 2 == 0 ? 0.0f : Float_Of(false, 100 + static_cast<int>(Rng() % 56), Any_Frac());
                    F[i + 1] = F[i] == 0 ? Float_Of(true, 100 + static_cast<int>(Rng() % 56), Any_Frac()) : -0.0f;
                }
            break;
        case 5: // subnormal floats
            for (int i = 0; i < 8; i++)
                if (Rng() % 3 == 0)
                    F[i] = Float_Of(Rng() % 2 == 0, 0, Any_Frac() | 1);
            break;
        case 6: // results beyond the float range, or below its normal numbers
            for (int i = 0; i < 8; i++)
                F[i] = Float_Of(Rng() % 2 == 0, Rng() % 2 == 0 ? 190 + static_cast<int>(Rng() % 64)
                                                                : 1 + static_cast<int>(Rng() % 62),
                                Any_Frac());
            break;
        case 7: // the second product nearly cancels the first: the sum falls
                // many places, and the later sums round it again
            F[2] = F[0];
            F[3] = Float_Of(!std::signbit(F[1]), Field_Of(F[1]),
                            (Float_Bits(F[1]) & 0x7FFFFFu) ^ static_cast<uint32_t>(Rng() % 4));
            break;
        case 8: { // a sum that lies half way between two floats, give or take a
                  // few units in the 64th place: the first product a float, one of
                  // the others half its last place, the rest of few bits near the
                  // last place of the sums; rounded to 64 bits the sum is the tie
                  // or next to it, and the float rounding differs
            F[1] = Float_Of(Rng() % 2 == 0, Field_Of(F[1]), 0);
            Place(F, k, Field1 - 24, 0, 0);
            for (int j = 2; j <= 4; j++)
                if (j != k)
                    Place(F, j, Field1 - 67 + static_cast<int>(Rng() % 7), Few_Bits(), Few_Bits());
            break;
        }
        default: break;
        }
    }

private:
    // A fraction of one or two bits, or one for a factor 1 - 2^-20 or 1 + 2^-20
    // (their product 1 - 2^-40 is all ones).
    uint32_t Few_Bits()
    {
        switch (Rng() % 5) {
        case 0: return 0;
        case 1: return uint32_t(1) << (Rng() % 23);
        case 2: return 0x7FFFF0u;
        case 3: return 8;
        default: return static_cast<uint32_t>(Rng() % 8) << 20;
        }
    }

    std::mt19937_64 Rng;

    // A fraction whose low bits are often all zeros or all ones.
    uint32_t Any_Frac()
    {
        uint32_t f = static_cast<uint32_t>(Rng()) & 0x7FFFFFu;
        switch (Rng() % 4) {
        case 0: return f & ~0xFFFu;
        case 1: return f | 0xFFFu;
        default: return f;
        }
    }

    static float Float_Of(bool Neg, int Field, uint32_t Frac)
    {
        Field = Field < 0 ? 0 : Field > 254 ? 254 : Field;
        return Bits_Float((Neg ? 0x80000000u : 0) | static_cast<uint32_t>(Field) << 23 | (Frac & 0x7FFFFFu));
    }

    static int Field_Of(float f) { return static_cast<int>(Float_Field(Float_Bits(f))); }

    // Product k (2 to 4) made of floats whose exponent fields add up to
    // Fields, with fractions FracA and FracB and random signs.
    void Place(float F[8], int k, int Fields, uint32_t FracA, uint32_t FracB)
    {
        int a = Fields / 2 + static_cast<int>(Rng() % 9) - 4;
        int b = Fields - a;
        if (b < 1 || b > 254) { // keep the sum of the fields where it can
            b = b < 1 ? 1 : 254;
            a = Fields - b;
        }
        F[2 * k - 2] = Float_Of(Rng() % 2 == 0, a, FracA);
        F[2 * k - 1] = Float_Of(Rng() % 2 == 0, b, FracB);
    }
};

// The blend of eight floats by the generator's own code and one operation
// at a time.
inline float Blend_Of(const float F[8])
{
    SoftFloat S[8] = {SoftFloat(F[0]), SoftFloat(F[1]), SoftFloat(F[2]), SoftFloat(F[3]),
                      SoftFloat(F[4]), SoftFloat(F[5]), SoftFloat(F[6]), SoftFloat(F[7])};
    return Blend(S[0], S[1], S[2], S[3], S[4], S[5], S[6], S[7]);
}
inline float Blend_By_Operations(const float F[8])
{
    SoftFloat S[8] = {SoftFloat(F[0]), SoftFloat(F[1]), SoftFloat(F[2]), SoftFloat(F[3]),
                      SoftFloat(F[4]), SoftFloat(F[5]), SoftFloat(F[6]), SoftFloat(F[7])};
    return General_Blend(S[0], S[1], S[2], S[3], S[4], S[5], S[6], S[7]);
}
inline float Blend_Native(const float F[8])
{
    long double v[8];
    for (int i = 0; i < 8; i++)
        v[i] = F[i];
    return static_cast<float>(v[0] * v[1] + v[2] * v[3] + v[4] * v[5] + v[6] * v[7]);
}

// One case of the vector file: an operation and nine 32-bit words holding
// its operands and its result.  An extended number takes three words (the
// significand's low and high halves, then the exponent plus 32768 with the
// sign in the top bit).  Binary operations: a in words 0-2, b in 3-5, the
// result in 6-8 (a comparison: 0 or 1 in word 6).  Rounding to float: the
// number in 0-2, the float in 6.  Conversions: the float in word 0 or the
// double in 0-1, the number in 6-8.  Weights: t in word 0, C1 to C4 in 1-4.
// Blend: P1 P2 T1 T2 C1 C2 C3 C4 in words 0-7, the position in word 8.
struct CaseRec {
    uint32_t Op;
    uint32_t W[9];
};

const int CaseBytes = 40; // in the file, little-endian words

// The vector file's cases come from this seed; the live comparison with the
// x87 uses others.
const uint64_t VectorSeed = 17;
const long VectorCount = 200000;

inline void Put_Ext(uint32_t *W, const SoftExt &e)
{
    W[0] = static_cast<uint32_t>(e.Mant);
    W[1] = static_cast<uint32_t>(e.Mant >> 32);
    W[2] = static_cast<uint32_t>(e.Exp + 32768) | (e.Neg ? 0x80000000u : 0);
}

inline SoftExt Get_Ext(const uint32_t *W)
{
    return SoftExt((W[2] >> 31) != 0, static_cast<int32_t>(W[2] & 0x7FFFFFFF) - 32768,
                   (static_cast<uint64_t>(W[1]) << 32) | W[0]);
}

// A case of one of the operations, its result words left 0.
inline CaseRec Make_Case(CaseMaker &m)
{
    CaseRec c;
    memset(&c, 0, sizeof c);
    uint64_t Pick = m.Bits() % 100;
    SoftExt a(0), b(0);
    if (Pick < 25) {
        c.Op = OpAdd;
        m.Sum_Pair(a, b);
    } else if (Pick < 35) {
        c.Op = OpSub;
        m.Sum_Pair(a, b);
        b.Neg = !b.Neg;
    } else if (Pick < 60) {
        c.Op = OpMul;
        m.Product_Pair(a, b);
    } else if (Pick < 65) {
        c.Op = OpDiv;
        if (m.Bits() % 2 == 0) {
            a = SoftExt(1);
            b = SoftExt(static_cast<int>(1 + m.Bits() % 32767));
        } else {
            a = m.Any_Ext(-300, 300);
            b = m.Any_Ext(-300, 300);
        }
    } else if (Pick < 70) {
        c.Op = OpLess;
        m.Sum_Pair(a, b);
        if (m.Bits() % 4 == 0)
            b = a;
        if (m.Bits() % 8 == 0)
            a = SoftExt(m.Bits() % 2 == 0 ? 0.0f : -0.0f);
    } else if (Pick < 85) {
        c.Op = OpToFloat;
        a = m.To_Float_Operand();
    } else if (Pick < 90) {
        c.Op = OpFromFloat;
        c.W[0] = Float_Bits(m.Any_Float());
        return c;
    } else if (Pick < 92) {
        c.Op = OpFromDouble;
        uint64_t d = m.Bits();
        if ((d >> 52 & 0x7FF) == 0x7FF)
            d ^= uint64_t(1) << 62;
        c.W[0] = static_cast<uint32_t>(d);
        c.W[1] = static_cast<uint32_t>(d >> 32);
        return c;
    } else if (Pick < 96) {
        c.Op = OpWeights; // t as a path reaches it, or any t from 0 to 1.02
        float t = m.Bits() % 2 == 0
                      ? static_cast<float>(m.Bits() % 1000) / static_cast<float>(1 + m.Bits() % 32767)
                      : Bits_Float(static_cast<uint32_t>(m.Bits() % 0x3F828F5Cu));
        c.W[0] = Float_Bits(t);
        return c;
    } else {
        c.Op = OpBlend; // weights in [-1, 2), or of any size
        for (int i = 0; i < 8; i++) {
            float f = m.Any_Float();
            if (i >= 4 && m.Bits() % 4 != 0)
                f = Bits_Float((Float_Bits(f) & 0x807FFFFFu) | static_cast<uint32_t>(96 + m.Bits() % 32) << 23);
            c.W[i] = Float_Bits(f);
        }
        return c;
    }
    Put_Ext(c.W, a);
    Put_Ext(c.W + 3, b);
    return c;
}

// Fills the result words of c in the arithmetic Ext (SoftExt, or long
// double where it is the x87 format), from To_Ext and From_Ext to convert.
template <class Ext, class ToExt, class FromExt, class WeightsFn>
void Compute_Case(CaseRec &c, ToExt To_Ext, FromExt From_Ext, WeightsFn Weights)
{
    Ext a = To_Ext(Get_Ext(c.W)), b = To_Ext(Get_Ext(c.W + 3));
    switch (c.Op) {
    case OpAdd: Put_Ext(c.W + 6, From_Ext(a + b)); break;
    case OpSub: Put_Ext(c.W + 6, From_Ext(a - b)); break;
    case OpMul: Put_Ext(c.W + 6, From_Ext(a * b)); break;
    case OpDiv: Put_Ext(c.W + 6, From_Ext(a / b)); break;
    case OpLess: c.W[6] = a < b ? 1 : 0; break;
    case OpToFloat: c.W[6] = Float_Bits(static_cast<float>(a)); break;
    case OpFromFloat: Put_Ext(c.W + 6, From_Ext(Ext(Bits_Float(c.W[0])))); break;
    case OpFromDouble: {
        uint64_t Bits = (static_cast<uint64_t>(c.W[1]) << 32) | c.W[0];
        double d;
        memcpy(&d, &Bits, 8);
        Put_Ext(c.W + 6, From_Ext(Ext(d)));
        break;
    }
    case OpWeights: Weights(c); break;
    case OpBlend: {
        Ext v[8] = {Ext(0), Ext(0), Ext(0), Ext(0), Ext(0), Ext(0), Ext(0), Ext(0)};
        for (int i = 0; i < 8; i++)
            v[i] = Ext(Bits_Float(c.W[i]));
        c.W[8] = Float_Bits(static_cast<float>(v[0] * v[4] + v[1] * v[5] + v[2] * v[6] + v[3] * v[7]));
        break;
    }
    default: break;
    }
}

// A software number as the machine's long double, exactly where that is the
// x87 format.
inline long double Ext_To_Native(const SoftExt &s)
{
    long double v = s.Exp == SoftExt::InfExp ? HUGE_VALL
                                             : std::ldexp(static_cast<long double>(s.Mant), s.Exp - 63);
    return s.Neg ? -v : v;
}

// The x87 number in the software type's layout.
inline SoftExt Native_To_Ext(long double v)
{
    bool Neg = std::signbit(v);
    v = std::fabs(v);
    if (v == 0)
        return SoftExt(Neg, SoftExt::MinExp, 0);
    if (std::isinf(v))
        return SoftExt(Neg, SoftExt::InfExp, uint64_t(1) << 63);
    int e;
    long double f = std::frexp(v, &e);
    uint64_t Mant = static_cast<uint64_t>(std::ldexp(f, 64));
    int32_t Exp = e - 1;
    if (Exp < SoftExt::MinExp) { // a subnormal: exact in the wider exponent
        Mant >>= SoftExt::MinExp - Exp;
        Exp = SoftExt::MinExp;
    }
    return SoftExt(Neg, Exp, Mant);
}

// Puts the four weights into words 1-4 of a weights case.
inline void Put_Weights(CaseRec &c, const HermiteWeightsRecTyp &C)
{
    c.W[1] = Float_Bits(C.C1);
    c.W[2] = Float_Bits(C.C2);
    c.W[3] = Float_Bits(C.C3);
    c.W[4] = Float_Bits(C.C4);
}

// The case computed by the software arithmetic.
inline void Compute_Soft(CaseRec &c)
{
    Compute_Case<SoftExt>(
        c, [](const SoftExt &e) { return e; }, [](const SoftExt &e) { return e; },
        [](CaseRec &r) { Put_Weights(r, Weights_Soft(Bits_Float(r.W[0]))); });
}

// The case computed by long double (the x87 where Native_Ext_Exact holds).
inline void Compute_Native(CaseRec &c)
{
    Compute_Case<long double>(c, Ext_To_Native, Native_To_Ext,
                              [](CaseRec &r) { Put_Weights(r, Weights_Native(Bits_Float(r.W[0]))); });
}

#endif

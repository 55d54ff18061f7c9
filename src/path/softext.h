// A software version of the x87 80-bit extended format: a 64-bit significand,
// round to nearest even, and the exponent range of the x87 format.  The path
// is defined in that arithmetic, and a machine whose long double is something
// else (IEEE quad on aarch64, double on ARM, MSVC and Apple, x87 registers
// that ignore stores to float on 32-bit x86) computes it with this type.
//
// It does what the generator needs and nothing more: conversion from float,
// from small integers and from double; + - * /; <; rounding to float; and
// the blend of four products of floats that gives a position's coordinate.
// Operands are finite.  Numbers built from floats by the generator's
// formulas stay between about 2^-600 and 2^600, far inside the format, so
// the subnormal and overflow edges of the format are never reached by a
// path; they are handled anyway, as x87 hardware handles them, and tested.
//
// The operations the generator runs for every frame are written here, inline,
// for the numbers a path meets: normal numbers with exponents well inside the
// format.  Everything else (zeros aside) goes to the General_ functions,
// which handle the whole format one way for every case.
#ifndef TRAGORA_SOFTEXT_H
#define TRAGORA_SOFTEXT_H

#include <cstdint>
#include <cstring>

#include "../core/float_layout.h"
#include "../core/marks.h"
#include "../core/wide_int.h"

struct SoftExt {
    // value = Mant * 2^(Exp - 63).  Normal numbers have bit 63 of Mant set;
    // subnormals have Exp == MinExp and bit 63 clear; zero has Mant 0.
    uint64_t Mant;
    int32_t Exp;
    bool Neg;

    static const int32_t MinExp = -16382; // exponent of the smallest normal
    static const int32_t MaxExp = 16383;  // exponent of the largest finite
    static const int32_t InfExp = 16384;  // marks an infinity (Mant 2^63)

    // The inline sum takes a larger operand with an exponent from
    // SumMinExp to SumMaxExp: the sum cannot leave the normal range (a carry
    // adds 1 to the exponent; cancellation takes at most 64 off, as only an
    // operand at most one place smaller can cancel more than one bit, and
    // its bits reach one place into the low word).
    static const int32_t SumMinExp = MinExp + 64;
    static const int32_t SumMaxExp = MaxExp - 1;

    inline SoftExt(float f);
    inline SoftExt(int i);
    inline SoftExt(double d);
    SoftExt(bool Neg, int32_t Exp, uint64_t Mant) : Mant(Mant), Exp(Exp), Neg(Neg) {}

    // Rounds to the nearest float, ties to even; beyond the float range the
    // result is an infinity of the value's sign.
    inline explicit operator float() const;

    friend inline SoftExt operator+(const SoftExt &a, const SoftExt &b);
    friend inline SoftExt operator-(const SoftExt &a, const SoftExt &b);
    friend inline SoftExt operator*(const SoftExt &a, const SoftExt &b);
    friend SoftExt operator/(const SoftExt &a, const SoftExt &b);
    friend inline bool operator<(const SoftExt &a, const SoftExt &b);

    // The same operations for any operands of the format, out of line.
    static SoftExt General_From_Float(float f);
    static SoftExt General_From_Double(double d);
    static float General_To_Float(const SoftExt &a);
    static SoftExt General_Sum(const SoftExt &a, const SoftExt &b);
    static SoftExt General_Product(const SoftExt &a, const SoftExt &b);

    // True when Exp is from Lo to Hi.
    static bool Within(int32_t Exp, int32_t Lo, int32_t Hi)
    {
        return static_cast<uint32_t>(Exp - Lo) <= static_cast<uint32_t>(Hi - Lo);
    }
};


namespace softext_inline {

// A float's significand, its leading bit included, is the top FloatSigBits
// of a normal Mant; FloatLowBits are below it.
const int FloatSigBits = FloatFracBits + 1;
const int FloatLowBits = 64 - FloatSigBits;
const uint64_t FloatLowMask = (uint64_t(1) << FloatLowBits) - 1;

// 1 when the significand M with the bits F below its last place rounds up,
// to nearest with ties to even: F above 2^63, or F at 2^63 with M odd.
inline uint64_t Round_Up(uint64_t M, uint64_t F)
{
    uint64_t s = F + (0x7FFFFFFFFFFFFFFFu + (M & 1));
    return s < F ? 1 : 0;
}

// The normal number (Neg, Exp, M) rounded up by Up units in the last place,
// a carry out of the significand moving it to the next exponent.
inline SoftExt Rounded(bool Neg, int32_t Exp, uint64_t M, uint64_t Up)
{
    M += Up;
    if (M == 0) // all ones rounded up
        return SoftExt(Neg, Exp + 1, uint64_t(1) << 63);
    return SoftExt(Neg, Exp, M);
}

// The sum of two normal numbers, |Big| >= |Small|, Big's exponent from
// SumMinExp to SumMaxExp.
// Big's significand fills the high word of a 128-bit number, Small's is
// shifted to match, the bits shifted beyond the low word ORed into its
// lowest bit; the sum or difference is normalised and rounded once.
COMMON_PATH SoftExt Sum_Normal(const SoftExt &Big, const SoftExt &Small)
{
    uint32_t d = static_cast<uint32_t>(Big.Exp - Small.Exp);
    uint64_t SHi, SLo;
    if (d == 0) {
        SHi = Small.Mant;
        SLo = 0;
    } else if (d < 64) {
        SHi = Small.Mant >> d;
        SLo = Small.Mant << (64 - d);
    } else if (d < 128) {
        SHi = 0;
        SLo = d == 64 ? Small.Mant
                      : (Small.Mant >> (d - 64)) | ((Small.Mant << (128 - d)) != 0 ? 1 : 0);
    } else {
        SHi = 0;
        SLo = 1; // far below: only the sticky bit
    }
    if (Big.Neg == Small.Neg) {
        uint64_t Hi = Big.Mant + SHi; // the low word of Big is 0: no carry into Hi
        if (Hi >= Big.Mant)
            return Rounded(Big.Neg, Big.Exp, Hi, Round_Up(Hi, SLo));
        // Carried out: the significand is the 65-bit sum shifted right by one
        // (a carry needs d < 64, so the bit of SLo shifted out is 0).
        uint64_t M = (Hi >> 1) | (uint64_t(1) << 63);
        uint64_t F = (Hi << 63) | (SLo >> 1);
        return Rounded(Big.Neg, Big.Exp + 1, M, Round_Up(M, F));
    }
    uint64_t Lo = 0 - SLo;
    uint64_t Hi = Big.Mant - SHi - (SLo != 0 ? 1 : 0);
    if (Hi == 0 && Lo == 0)
        return SoftExt(false, SoftExt::MinExp, 0); // x - x is +0
    int n = Hi != 0 ? Clz64(Hi) : 64 + Clz64(Lo);
    if (n >= 64) {
        Hi = Lo << (n - 64);
        Lo = 0;
    } else if (n > 0) {
        Hi = (Hi << n) | (Lo >> (64 - n));
        Lo <<= n;
    }
    return Rounded(Big.Neg, Big.Exp - n, Hi, Round_Up(Hi, Lo));
}

} // namespace softext_inline

SoftExt::SoftExt(float f)
{
    uint32_t Bits = Float_Bits(f);
    uint32_t Field = Float_Field(Bits);
    Neg = (Bits & FloatSignBit) != 0;
    if (Field - 1 < FloatFieldAll - 1) { // normal
        Mant = (static_cast<uint64_t>(Bits & FloatFracMask) | FloatLeadBit)
               << softext_inline::FloatLowBits;
        Exp = static_cast<int32_t>(Field) - FloatBias;
    } else if ((Bits & ~FloatSignBit) == 0) {
        Mant = 0;
        Exp = MinExp;
    } else {
        *this = General_From_Float(f);
    }
}

SoftExt::SoftExt(int i)
{
    Neg = i < 0;
    uint64_t Mag = Neg ? 0 - static_cast<uint64_t>(static_cast<int64_t>(i)) : static_cast<uint64_t>(i);
    if (Mag == 0) {
        Mant = 0;
        Exp = MinExp;
    } else {
        int Shift = Clz64(Mag);
        Mant = Mag << Shift;
        Exp = 63 - Shift;
    }
}

SoftExt::SoftExt(double d)
{
    uint64_t Bits;
    memcpy(&Bits, &d, sizeof Bits);
    uint32_t Field = static_cast<uint32_t>(Bits >> 52) & 0x7FF;
    if (Field - 1 < 2046) { // normal
        Neg = (Bits >> 63) != 0;
        Mant = ((Bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52)) << 11;
        Exp = static_cast<int32_t>(Field) - 1023;
    } else {
        *this = General_From_Double(d);
    }
}

SoftExt::operator float() const
{
    using namespace softext_inline;
    if (Exp >= 1 - FloatBias && Exp <= FloatBias && (Mant >> 63) != 0) {
        // 24 bits kept, 40 rounded off.  The kept significand, its leading
        // bit included, is added to the exponent field: a carry out of the
        // significand raises the exponent, and out of 127 gives infinity.
        uint64_t Kept = Mant >> FloatLowBits;
        uint64_t Rest = Mant & FloatLowMask;
        Kept += (Rest + (FloatLowMask >> 1) + (Kept & 1)) >> FloatLowBits;
        uint32_t Bits = (static_cast<uint32_t>(Exp + FloatBias - 1) << FloatFracBits) +
                        static_cast<uint32_t>(Kept);
        Bits |= Neg ? FloatSignBit : 0;
        float f;
        memcpy(&f, &Bits, sizeof f);
        return f;
    }
    if (Mant == 0)
        return Neg ? -0.0f : 0.0f;
    return General_To_Float(*this);
}

SoftExt operator+(const SoftExt &a, const SoftExt &b)
{
    if ((a.Mant & b.Mant) >> 63 != 0) { // both normal
        if (a.Exp > b.Exp || (a.Exp == b.Exp && a.Mant >= b.Mant)) {
            if (SoftExt::Within(a.Exp, SoftExt::SumMinExp, SoftExt::SumMaxExp))
                return softext_inline::Sum_Normal(a, b);
        } else if (SoftExt::Within(b.Exp, SoftExt::SumMinExp, SoftExt::SumMaxExp)) {
            return softext_inline::Sum_Normal(b, a);
        }
    }
    if (b.Mant == 0 && a.Mant != 0)
        return a; // x + 0 is x
    if (a.Mant == 0 && b.Mant != 0)
        return b;
    return SoftExt::General_Sum(a, b);
}

SoftExt operator-(const SoftExt &a, const SoftExt &b)
{
    return a + SoftExt(!b.Neg, b.Exp, b.Mant);
}

// Always inlined: twelve products a frame, and on 32-bit x86 a call each
// once the path loop is compiled in two versions.
COMMON_PATH SoftExt operator*(const SoftExt &a, const SoftExt &b)
{
    bool Neg = a.Neg != b.Neg;
    int32_t Exp = a.Exp + b.Exp;
    // Both normal, and the product's exponent (Exp or Exp + 1, the product of
    // the significands being 2^126 or more) a normal one.
    if ((a.Mant & b.Mant) >> 63 != 0 && SoftExt::Within(Exp, SoftExt::MinExp, SoftExt::MaxExp - 1)) {
        // A float times a number of at most 40 significant bits (a float, a
        // small integer, a product of two floats) is exact in 64 bits.
        using namespace softext_inline;
        uint64_t Lo40 = FloatLowMask, Lo24 = (uint64_t(1) << FloatSigBits) - 1;
        if (((a.Mant & Lo40) == 0 && (b.Mant & Lo24) == 0) ||
            ((b.Mant & Lo40) == 0 && (a.Mant & Lo24) == 0)) {
            uint64_t p = ((a.Mant & Lo40) == 0 ? (a.Mant >> FloatLowBits) * (b.Mant >> FloatSigBits)
                                                : (a.Mant >> FloatSigBits) * (b.Mant >> FloatLowBits));
            if ((p >> 63) != 0)
                return SoftExt(Neg, Exp + 1, p);
            return SoftExt(Neg, Exp, p << 1);
        }
        uint64_t Hi, Lo;
        Multiply_Wide(a.Mant, b.Mant, Hi, Lo);
        if ((Hi >> 63) != 0)
            return softext_inline::Rounded(Neg, Exp + 1, Hi, softext_inline::Round_Up(Hi, Lo));
        Hi = (Hi << 1) | (Lo >> 63);
        Lo <<= 1;
        return softext_inline::Rounded(Neg, Exp, Hi, softext_inline::Round_Up(Hi, Lo));
    }
    if (a.Mant == 0 || b.Mant == 0)
        return SoftExt(Neg, SoftExt::MinExp, 0);
    return SoftExt::General_Product(a, b);
}

bool operator<(const SoftExt &a, const SoftExt &b)
{
    if (a.Mant == 0 && b.Mant == 0)
        return false;
    if (a.Neg != b.Neg)
        return a.Neg;
    const SoftExt &Lo = a.Neg ? b : a, &Hi = a.Neg ? a : b; // |Lo| < |Hi| asked
    if (Lo.Mant == 0 || Hi.Mant == 0)
        return Hi.Mant != 0;
    return Lo.Exp < Hi.Exp || (Lo.Exp == Hi.Exp && Lo.Mant < Hi.Mant);
}


// ---- The blend: four products of floats summed left to right ---------------
// A1 B1 + A2 B2 + A3 B3 + A4 B4 for floats A and B, in the extended format:
// each product is exact (24 bits times 24 bits), each sum rounded to 64 bits,
// the last one to float.  The generator computes one for every coordinate of
// every frame, and does it here with integers instead of one operation at a
// time: every product and every partial sum is an integer multiple of 2^Lo,
// Lo the lowest of the products' scales.  When the scales lie within
// BlendNarrowSpread of one another the whole sum fits in 63 bits and every
// rounding keeps it as it is.  Where the compiler has 128-bit integers, a
// blend whose scales lie within BlendMaxSpread keeps each partial sum in 128
// bits, where its rounding to 64 significant bits is one masked increment.
// Other blends (a zero product, scales far apart) take the operations one by
// one.

// A finite float as a signed integer times a power of two.
struct SoftFloat {
    int32_t Sig;   // the significand, its leading bit included, negated for a
                   // negative float; 0 for a zero
    int32_t Scale; // the float is Sig * 2^Scale
    bool Neg;      // the sign, of a zero too
    inline explicit SoftFloat(float f);
};

SoftFloat::SoftFloat(float f)
{
    uint32_t Bits = Float_Bits(f);
    uint32_t Field = Float_Field(Bits);
    int32_t Mag = static_cast<int32_t>(Bits & FloatFracMask);
    Neg = (Bits & FloatSignBit) != 0;
    Scale = 1 - FloatScale; // zero and the subnormals: the exponent of field 1
    if (Field != 0) {
        Mag |= static_cast<int32_t>(FloatLeadBit);
        Scale = static_cast<int32_t>(Field) - FloatScale;
    }
    Sig = Neg ? -Mag : Mag;
}


// The blend one operation at a time, for any finite floats.
COLD_PATH float General_Blend(const SoftFloat &A1, const SoftFloat &B1, const SoftFloat &A2,
                                 const SoftFloat &B2, const SoftFloat &A3, const SoftFloat &B3,
                                 const SoftFloat &A4, const SoftFloat &B4);

namespace softext_inline {

// A product is below 2^48 in magnitude.  Shifted at most 13 places four of
// them add up to less than 2^63.
const int32_t BlendNarrowSpread = 13;

// (-1)^Neg Mag 2^Lo rounded to float, Mag nonzero.
COMMON_PATH float Narrow_To_Float(bool Neg, uint64_t Mag, int32_t Lo)
{
    int c = Clz64(Mag);
    return static_cast<float>(SoftExt(Neg, Lo + 63 - c, Mag << c));
}

#if defined(__SIZEOF_INT128__) && !defined(TRAGORA_NO_INT128)
#define SOFTEXT_WIDE_BLEND 1

typedef unsigned __int128 Wide; // in two's complement

// Shifted at most 76 places a product is below 2^124, and the partial sums
// stay below 2^127: the first below 2^125, each later one at most 2^124
// more (rounding never goes past the next power of two).
const int32_t BlendMaxSpread = 76;

// P 2^Shift, Shift from 0 to BlendMaxSpread.
COMMON_PATH Wide Blend_Term(int64_t P, int32_t Shift)
{
    return static_cast<Wide>(static_cast<__int128>(P)) << Shift;
}

// V rounded to 64 significant bits, to nearest with ties to even.  In two's
// complement the nearest multiple of 2^d, ties to the even multiple, is
// floor((V + 2^(d-1) - 1 + bit d of V) / 2^d) 2^d for either sign.  The
// number of bits to drop, d, is the length of |V| less 64: for a negative V
// the length of ~V = |V| - 1, which is the same unless |V| is a power of
// two, which any d leaves as it is.  |V| < 2^127, so d < 64.
COMMON_PATH Wide Round_64(Wide V)
{
    uint64_t Hi = static_cast<uint64_t>(V >> 64);
    uint64_t Top = Hi ^ static_cast<uint64_t>(static_cast<int64_t>(Hi) >> 63);
    if (Top == 0)
        return V; // 64 bits or fewer
    int d = 64 - Clz64(Top);
    uint64_t Lo = static_cast<uint64_t>(V);
    uint64_t Bit = ((Lo >> d) | (Hi << (64 - d))) & 1;
    V += (uint64_t(1) << (d - 1)) - 1 + Bit;
    return V & ~static_cast<Wide>((uint64_t(1) << d) - 1);
}
#endif

#if defined(SOFTEXT_WIDE_BLEND)
// V 2^Lo rounded to float, V nonzero with at most 64 significant bits.
COMMON_PATH float Wide_To_Float(Wide V, int32_t Lo)
{
    bool Neg = static_cast<int64_t>(V >> 64) < 0;
    Wide Mag = Neg ? 0 - V : V;
    uint64_t Hi = static_cast<uint64_t>(Mag >> 64), Low = static_cast<uint64_t>(Mag);
    if (Hi == 0)
        return Narrow_To_Float(Neg, Low, Lo);
    int c = Clz64(Hi);
    return static_cast<float>(SoftExt(Neg, Lo + 127 - c, (Hi << c) | ((Low >> 1) >> (63 - c))));
}
#endif

} // namespace softext_inline

namespace softext_inline {

// The blend of products P 2^E, none of them zero, of floats A and B.
COMMON_PATH float Blend_Products(int64_t P1, int32_t E1, int64_t P2, int32_t E2, int64_t P3,
                                    int32_t E3, int64_t P4, int32_t E4, const SoftFloat &A1,
                                    const SoftFloat &B1, const SoftFloat &A2, const SoftFloat &B2,
                                    const SoftFloat &A3, const SoftFloat &B3, const SoftFloat &A4,
                                    const SoftFloat &B4)
{
    int32_t Lo = E1 < E2 ? E1 : E2, Lo2 = E3 < E4 ? E3 : E4;
    int32_t Hi = E1 < E2 ? E2 : E1, Hi2 = E3 < E4 ? E4 : E3;
    Lo = Lo < Lo2 ? Lo : Lo2;
    Hi = Hi < Hi2 ? Hi2 : Hi;
#if defined(SOFTEXT_WIDE_BLEND)
    if (SELDOM(Hi - Lo > BlendMaxSpread))
        return General_Blend(A1, B1, A2, B2, A3, B3, A4, B4);
    if (Hi - Lo > BlendNarrowSpread) {
        Wide V = Round_64(Blend_Term(P1, E1 - Lo) + Blend_Term(P2, E2 - Lo));
        V = Round_64(V + Blend_Term(P3, E3 - Lo));
        V = Round_64(V + Blend_Term(P4, E4 - Lo));
        if (V == 0)
            return 0.0f; // nonzero products cancelling: +0
        return Wide_To_Float(V, Lo);
    }
#else
    if (SELDOM(Hi - Lo > BlendNarrowSpread))
        return General_Blend(A1, B1, A2, B2, A3, B3, A4, B4);
#endif
    // Exact in 64 bits.
    uint64_t V = (static_cast<uint64_t>(P1) << (E1 - Lo)) + (static_cast<uint64_t>(P2) << (E2 - Lo)) +
                 (static_cast<uint64_t>(P3) << (E3 - Lo)) + (static_cast<uint64_t>(P4) << (E4 - Lo));
    if (V == 0)
        return 0.0f; // nonzero products cancelling: +0
    bool Neg = static_cast<int64_t>(V) < 0;
    return Narrow_To_Float(Neg, Neg ? 0 - V : V, Lo);
}

} // namespace softext_inline

// The blend with a zero product among the four: a zero adds nothing to a
// sum of the others (x + 0 is x, already rounded), so the zeros are given
// the scale of a product that is not one and the rest is summed as usual;
// only when every product is a zero does the sign of a zero count.
COLD_PATH float Blend_With_Zeros(const SoftFloat &A1, const SoftFloat &B1, const SoftFloat &A2,
                                    const SoftFloat &B2, const SoftFloat &A3, const SoftFloat &B3,
                                    const SoftFloat &A4, const SoftFloat &B4);

// The product of two finite floats, exact in the extended format, rounded to
// float.
COMMON_PATH float Product_To_Float(const SoftFloat &A, const SoftFloat &B)
{
    int64_t P = static_cast<int64_t>(A.Sig) * B.Sig;
    if (SELDOM(P == 0))
        return A.Neg != B.Neg ? -0.0f : 0.0f;
    return softext_inline::Narrow_To_Float(P < 0, static_cast<uint64_t>(P < 0 ? -P : P),
                                           A.Scale + B.Scale);
}

#if defined(SOFTEXT_WIDE_BLEND)
// The blend where the first two products are not zero and any zero product
// is +0 * +0: such a product takes the scale of the first.
COMMON_PATH float Blend_Nonzero(const SoftFloat &A1, const SoftFloat &B1, const SoftFloat &A2,
                                   const SoftFloat &B2, const SoftFloat &A3, const SoftFloat &B3,
                                   const SoftFloat &A4, const SoftFloat &B4)
{
    int64_t P3 = static_cast<int64_t>(A3.Sig) * B3.Sig, P4 = static_cast<int64_t>(A4.Sig) * B4.Sig;
    int32_t E1 = A1.Scale + B1.Scale;
    return softext_inline::Blend_Products(static_cast<int64_t>(A1.Sig) * B1.Sig, E1,
                                          static_cast<int64_t>(A2.Sig) * B2.Sig, A2.Scale + B2.Scale,
                                          P3, P3 == 0 ? E1 : A3.Scale + B3.Scale, P4,
                                          P4 == 0 ? E1 : A4.Scale + B4.Scale, A1, B1, A2, B2, A3, B3,
                                          A4, B4);
}
#endif

COMMON_PATH float Blend(const SoftFloat &A1, const SoftFloat &B1, const SoftFloat &A2,
                           const SoftFloat &B2, const SoftFloat &A3, const SoftFloat &B3,
                           const SoftFloat &A4, const SoftFloat &B4)
{
    int64_t P1 = static_cast<int64_t>(A1.Sig) * B1.Sig, P2 = static_cast<int64_t>(A2.Sig) * B2.Sig,
            P3 = static_cast<int64_t>(A3.Sig) * B3.Sig, P4 = static_cast<int64_t>(A4.Sig) * B4.Sig;
    if (SELDOM(P1 == 0 || P2 == 0 || P3 == 0 || P4 == 0))
        return Blend_With_Zeros(A1, B1, A2, B2, A3, B3, A4, B4);
    return softext_inline::Blend_Products(P1, A1.Scale + B1.Scale, P2, A2.Scale + B2.Scale, P3,
                                          A3.Scale + B3.Scale, P4, A4.Scale + B4.Scale, A1, B1, A2,
                                          B2, A3, B3, A4, B4);
}

#endif

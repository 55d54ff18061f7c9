// The extended-precision arithmetic in integers, for any operands of the
// format; the header has the quick cases inline.  Every operation forms its
// exact result (or the exact result truncated, with a sticky bit standing for
// whatever was cut off) in a 128-bit integer, and one rounding routine turns
// that into the nearest representable number, ties to even.
#include "softext.h"

#include <cstring>

namespace {

// ---- 128-bit unsigned integers ----------------------------------------------
// unsigned __int128 where the compiler has it; two 64-bit halves elsewhere
// (MSVC, 32-bit targets).  The operations are the few the arithmetic needs.
#if defined(__SIZEOF_INT128__) && !defined(TRAGORA_NO_INT128)

typedef unsigned __int128 U128;

U128 Make(uint64_t Hi, uint64_t Lo) { return (static_cast<U128>(Hi) << 64) | Lo; }
uint64_t High(U128 a) { return static_cast<uint64_t>(a >> 64); }
uint64_t Low(U128 a) { return static_cast<uint64_t>(a); }
U128 Mul(uint64_t a, uint64_t b) { return static_cast<U128>(a) * b; }
U128 Add(U128 a, U128 b) { return a + b; }
U128 Sub(U128 a, U128 b) { return a - b; }
bool Less(U128 a, U128 b) { return a < b; }
bool IsZero(U128 a) { return a == 0; }
U128 Shl(U128 a, int n) { return n >= 128 ? 0 : a << n; }
U128 Shr(U128 a, int n) { return n >= 128 ? 0 : a >> n; }
U128 Or1(U128 a) { return a | 1; }
#else

struct U128 {
    uint64_t Hi, Lo;
};

U128 Make(uint64_t Hi, uint64_t Lo) { return U128{Hi, Lo}; }
uint64_t High(U128 a) { return a.Hi; }
uint64_t Low(U128 a) { return a.Lo; }
U128 Mul(uint64_t a, uint64_t b)
{
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t Mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return U128{p11 + (p01 >> 32) + (p10 >> 32) + (Mid >> 32), (Mid << 32) | (p00 & 0xFFFFFFFFu)};
}
U128 Add(U128 a, U128 b)
{
    uint64_t Lo = a.Lo + b.Lo;
    return U128{a.Hi + b.Hi + (Lo < a.Lo ? 1 : 0), Lo};
}
U128 Sub(U128 a, U128 b) { return U128{a.Hi - b.Hi - (a.Lo < b.Lo ? 1 : 0), a.Lo - b.Lo}; }
bool Less(U128 a, U128 b) { return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo); }
bool IsZero(U128 a) { return a.Hi == 0 && a.Lo == 0; }
U128 Or1(U128 a) { return U128{a.Hi, a.Lo | 1}; }
#endif

// The shifts of the two halves.
#if !defined(__SIZEOF_INT128__) || defined(TRAGORA_NO_INT128)
U128 Shl(U128 a, int n)
{
    if (n == 0)
        return a;
    if (n >= 128)
        return U128{0, 0};
    if (n >= 64)
        return U128{a.Lo << (n - 64), 0};
    return U128{(a.Hi << n) | (a.Lo >> (64 - n)), a.Lo << n};
}
U128 Shr(U128 a, int n)
{
    if (n == 0)
        return a;
    if (n >= 128)
        return U128{0, 0};
    if (n >= 64)
        return U128{0, a.Hi >> (n - 64)};
    return U128{a.Hi >> n, (a.Lo >> n) | (a.Hi << (64 - n))};
}
#endif

// Divides a by d, where High(a) < d so that the quotient fits in 64 bits, one
// quotient bit at a time.  It runs once per segment, and so needs no speed;
// the compiler's 128-bit division would pull in a runtime library.
uint64_t DivRem(U128 a, uint64_t d, uint64_t &Rem)
{
    uint64_t r = High(a), q = 0, Lo = Low(a);
    for (int i = 63; i >= 0; i--) {
        bool Carry = (r >> 63) != 0;
        r = (r << 1) | ((Lo >> i) & 1);
        q <<= 1;
        if (Carry || r >= d) {
            r -= d;
            q |= 1;
        }
    }
    Rem = r;
    return q;
}

// Index of the highest set bit of a nonzero 128-bit number.
int Top_Bit(U128 a)
{
    return High(a) != 0 ? 127 - Clz64(High(a)) : 63 - Clz64(Low(a));
}

// a >> n, with every bit shifted out ORed into the lowest bit.
U128 Shr_Sticky(U128 a, int n)
{
    if (n <= 0)
        return a;
    U128 r = Shr(a, n);
    return IsZero(Sub(a, Shl(r, n))) ? r : Or1(r);
}

// Rounds M * 2^Scale (M nonzero) to Bits significant bits, ties to even, with
// the quantum never below that of exponent MinE (gradual underflow).  Gives
// the significand in Kept (bit Bits-1 set unless subnormal) and the exponent
// of that bit in Exp; the caller decides what an Exp beyond its range means.
void Round_To(U128 M, int32_t Scale, int Bits, int32_t MinE, uint64_t &Kept, int32_t &Exp)
{
    int32_t e = Scale + Top_Bit(M);
    if (e < MinE)
        e = MinE;
    int32_t Drop = e - (Bits - 1) - Scale; // low bits to round off
    if (Drop <= 0) {
        Kept = Low(Shl(M, -Drop)); // exact: the value has fewer bits
        Exp = e;
        return;
    }
    if (Drop > 128) {
        Kept = 0; // less than half the quantum
        Exp = e;
        return;
    }
    U128 K = Shr(M, Drop);
    U128 Rest = Sub(M, Shl(K, Drop));
    U128 Half = Shl(Make(0, 1), Drop - 1);
    Kept = Low(K);
    if (Less(Half, Rest) || (!Less(Rest, Half) && (Kept & 1) != 0))
        Kept++;
    if (Bits < 64 ? Kept >> Bits != 0 : Kept == 0 && !IsZero(K)) { // carried out
        Kept = uint64_t(1) << (Bits - 1);
        e++;
    }
    Exp = e;
}

// The extended number nearest to (-1)^Neg * M * 2^Scale.
SoftExt Round_Ext(bool Neg, U128 M, int32_t Scale)
{
    if (IsZero(M))
        return SoftExt(Neg, SoftExt::MinExp, 0);
    uint64_t Kept;
    int32_t Exp;
    Round_To(M, Scale, 64, SoftExt::MinExp, Kept, Exp);
    if (Exp > SoftExt::MaxExp)
        return SoftExt(Neg, SoftExt::InfExp, uint64_t(1) << 63);
    if (Kept == 0)
        return SoftExt(Neg, SoftExt::MinExp, 0);
    return SoftExt(Neg, Exp, Kept);
}

// The number's significand moved up to bit 63 and the exponent to match;
// subnormals get an exponent below MinExp.
void Normalized(const SoftExt &a, uint64_t &Mant, int32_t &Exp)
{
    int Shift = Clz64(a.Mant);
    Mant = a.Mant << Shift;
    Exp = a.Exp - Shift;
}

// True when |a| < |b|.
bool Less_Magnitude(const SoftExt &a, const SoftExt &b)
{
    if (a.Mant == 0 || b.Mant == 0)
        return b.Mant != 0;
    return a.Exp < b.Exp || (a.Exp == b.Exp && a.Mant < b.Mant);
}

// An exact binary number (-1)^Neg * Mant * 2^Scale, Mant below 2^64 and the
// value a normal extended number, as every float, double and int is.
SoftExt From_Exact(bool Neg, uint64_t Mant, int32_t Scale)
{
    if (Mant == 0)
        return SoftExt(Neg, SoftExt::MinExp, 0);
    int Shift = Clz64(Mant);
    return SoftExt(Neg, Scale + 63 - Shift, Mant << Shift);
}

} // namespace

SoftExt SoftExt::General_From_Float(float f)
{
    uint32_t Bits = Float_Bits(f);
    uint32_t Field = Float_Field(Bits), Frac = Bits & FloatFracMask;
    uint64_t M = Field == 0 ? Frac : Frac | FloatLeadBit;
    int32_t Scale = (Field == 0 ? 1 : static_cast<int32_t>(Field)) - FloatScale;
    return From_Exact((Bits & FloatSignBit) != 0, M, Scale);
}

SoftExt SoftExt::General_From_Double(double d)
{
    uint64_t Bits;
    memcpy(&Bits, &d, sizeof Bits);
    uint32_t Field = static_cast<uint32_t>(Bits >> 52) & 0x7FF;
    uint64_t Frac = Bits & ((uint64_t(1) << 52) - 1);
    uint64_t M = Field == 0 ? Frac : Frac | (uint64_t(1) << 52);
    int32_t Scale = (Field == 0 ? 1 : static_cast<int32_t>(Field)) - 1023 - 52;
    return From_Exact((Bits >> 63) != 0, M, Scale);
}

float SoftExt::General_To_Float(const SoftExt &a)
{
    uint32_t Bits = a.Neg ? FloatSignBit : 0;
    if (a.Exp == InfExp) {
        Bits |= FloatInfBits;
    } else if (a.Mant != 0) {
        uint64_t Kept;
        int32_t e;
        Round_To(Make(0, a.Mant), a.Exp - 63, FloatFracBits + 1, 1 - FloatBias, Kept, e);
        if (e > FloatBias)
            Bits |= FloatInfBits;
        else if ((Kept >> FloatFracBits) != 0)
            Bits |= static_cast<uint32_t>(e + FloatBias) << FloatFracBits |
                    static_cast<uint32_t>(Kept & FloatFracMask);
        else
            Bits |= static_cast<uint32_t>(Kept); // subnormal or zero
    }
    float f;
    memcpy(&f, &Bits, sizeof f);
    return f;
}

SoftExt SoftExt::General_Sum(const SoftExt &a, const SoftExt &b)
{
    if (a.Mant == 0 && b.Mant == 0) // -0 + -0 is -0; any other sum of zeros +0
        return SoftExt(a.Neg && b.Neg, SoftExt::MinExp, 0);
    const SoftExt &Big = Less_Magnitude(a, b) ? b : a;
    const SoftExt &Small = &Big == &a ? b : a;
    // Both significands with their top at bit 126, the smaller one aligned
    // to the larger; a carry of the sum still fits below bit 128.
    U128 MBig = Shl(Make(0, Big.Mant), 63);
    U128 MSmall = Small.Mant == 0 ? Make(0, 0)
                                  : Shr_Sticky(Shl(Make(0, Small.Mant), 63), Big.Exp - Small.Exp);
    int32_t Scale = Big.Exp - 126;
    if (Big.Neg == Small.Neg)
        return Round_Ext(Big.Neg, Add(MBig, MSmall), Scale);
    U128 Diff = Sub(MBig, MSmall);
    return Round_Ext(IsZero(Diff) ? false : Big.Neg, Diff, Scale);
}

SoftExt SoftExt::General_Product(const SoftExt &a, const SoftExt &b)
{
    bool Neg = a.Neg != b.Neg;
    if (a.Mant == 0 || b.Mant == 0)
        return SoftExt(Neg, SoftExt::MinExp, 0);
    return Round_Ext(Neg, Mul(a.Mant, b.Mant), a.Exp + b.Exp - 126);
}

float General_Blend(const SoftFloat &A1, const SoftFloat &B1, const SoftFloat &A2,
                    const SoftFloat &B2, const SoftFloat &A3, const SoftFloat &B3,
                    const SoftFloat &A4, const SoftFloat &B4)
{
    struct Widen {
        static SoftExt Of(const SoftFloat &f)
        {
            return From_Exact(f.Neg, static_cast<uint64_t>(f.Sig < 0 ? -f.Sig : f.Sig), f.Scale);
        }
    };
    return static_cast<float>(Widen::Of(A1) * Widen::Of(B1) + Widen::Of(A2) * Widen::Of(B2) +
                              Widen::Of(A3) * Widen::Of(B3) + Widen::Of(A4) * Widen::Of(B4));
}

float Blend_With_Zeros(const SoftFloat &A1, const SoftFloat &B1, const SoftFloat &A2,
                       const SoftFloat &B2, const SoftFloat &A3, const SoftFloat &B3,
                       const SoftFloat &A4, const SoftFloat &B4)
{
    const SoftFloat *F[8] = {&A1, &B1, &A2, &B2, &A3, &B3, &A4, &B4};
    int64_t P[4];
    int32_t E[4];
    int32_t Some = 0; // the scale of a product that is not zero
    bool Any = false;
    for (int i = 0; i < 4; i++) {
        P[i] = static_cast<int64_t>(F[2 * i]->Sig) * F[2 * i + 1]->Sig;
        E[i] = F[2 * i]->Scale + F[2 * i + 1]->Scale;
        if (P[i] != 0) {
            Some = E[i];
            Any = true;
        }
    }
    if (!Any)
        return General_Blend(A1, B1, A2, B2, A3, B3, A4, B4);
    for (int i = 0; i < 4; i++)
        if (P[i] == 0)
            E[i] = Some;
    return softext_inline::Blend_Products(P[0], E[0], P[1], E[1], P[2], E[2], P[3], E[3], A1, B1, A2,
                                          B2, A3, B3, A4, B4);
}

SoftExt operator/(const SoftExt &a, const SoftExt &b)
{
    bool Neg = a.Neg != b.Neg;
    if (a.Mant == 0)
        return SoftExt(Neg, SoftExt::MinExp, 0);
    uint64_t A, B;
    int32_t EA, EB;
    Normalized(a, A, EA);
    Normalized(b, B, EB);
    // A * 2^s / B lies in [2^63, 2^64) for s = 64 when A < B, s = 63 when not;
    // then 64 more quotient bits, and a sticky bit for the rest.
    int s = A < B ? 64 : 63;
    uint64_t r1, r2;
    uint64_t q1 = DivRem(Shl(Make(0, A), s), B, r1);
    uint64_t q2 = DivRem(Make(r1, 0), B, r2);
    U128 Q = Make(q1, q2);
    if (r2 != 0)
        Q = Or1(Q);
    return Round_Ext(Neg, Q, EA - EB - s - 64);
}

// The software extended arithmetic against the x87 hardware, operation by
// operation, and whole paths through both arithmetics; and the start-up
// probe's choice between the two.  Where long double is not the x87 format
// there is nothing to compare with, and the comparisons skip; the
// include-file comparisons cover those machines.
#include "path/softext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
#include <fpu_control.h>
#endif

#include "path/hermite.h"
#include "support/softext_cases.h"
#include "support/stage_fixture.h"

namespace {

// The machine has the x87 and long double is its 80-bit format.
#if (defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)) && \
    LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
const bool Have_X87 = true;
#else
const bool Have_X87 = false;
#endif

// True when long double arithmetic keeps all 64 bits of the significand:
// the x87 precision control may be set to 53 or 24 bits.
bool Full_Precision()
{
    volatile long double One = 1, Tiny = 0x1p-63L;
    return One + Tiny != One;
}

typedef long double Native;

Native To_Native(const SoftExt &s)
{
    Native v;
    if (s.Exp == SoftExt::InfExp)
        v = HUGE_VALL;
    else
        v = std::ldexp(static_cast<Native>(s.Mant), s.Exp - 63);
    return s.Neg ? -v : v;
}

::testing::AssertionResult Same(const SoftExt &Got, Native Want)
{
    SoftExt w = Native_To_Ext(Want);
    if (Got.Neg == w.Neg && Got.Exp == w.Exp && Got.Mant == w.Mant)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "soft " << (Got.Neg ? "-" : "+") << std::hex << Got.Mant << "p" << std::dec
           << Got.Exp << " hardware " << (w.Neg ? "-" : "+") << std::hex << w.Mant << "p"
           << std::dec << w.Exp;
}

uint32_t Bits_Of(float f)
{
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

class SoftExtTest : public ::testing::Test {
protected:
    std::mt19937_64 Rng{20261222};

    // Runs wherever there is an x87 to compare with, and fails there when
    // its precision control is set short of 64 bits (as under valgrind).
    void SetUp() override
    {
        if (!Have_X87)
            GTEST_SKIP() << "long double is not the x87 extended format here";
        ASSERT_TRUE(Full_Precision()) << "the x87 rounds long double to fewer than 64 bits";
    }

    // A finite float with uniformly random bits.
    float Any_Float()
    {
        for (;;) {
            uint32_t b = static_cast<uint32_t>(Rng());
            float f;
            memcpy(&f, &b, 4);
            if (std::isfinite(f))
                return f;
        }
    }

    // An extended number with a random significand; the exponent from
    // [Lo, Hi].  Low significand bits are often all ones or all zeros, to
    // make ties and carries common.
    SoftExt Any_Ext(int32_t Lo, int32_t Hi)
    {
        uint64_t Mant = Rng() | (uint64_t(1) << 63);
        switch (Rng() % 4) {
        case 0: Mant |= 0xFFFFFFFFu; break;
        case 1: Mant &= ~uint64_t(0xFFFFFFFFu); break;
        default: break;
        }
        int32_t Exp = Lo + static_cast<int32_t>(Rng() % static_cast<uint64_t>(Hi - Lo + 1));
        return SoftExt((Rng() & 1) != 0, Exp, Mant);
    }

    // Checks all four operations and the comparison on one pair.
    void Check_Ops(const SoftExt &a, const SoftExt &b)
    {
        Native x = To_Native(a), y = To_Native(b);
        ASSERT_TRUE(Same(a + b, x + y)) << "+";
        ASSERT_TRUE(Same(a - b, x - y)) << "-";
        ASSERT_TRUE(Same(a * b, x * y)) << "*";
        if (b.Mant != 0) {
            ASSERT_TRUE(Same(a / b, x / y)) << "/";
        }
        ASSERT_EQ(a < b, x < y);
        ASSERT_EQ(Bits_Of(static_cast<float>(a + b)), Bits_Of(static_cast<float>(x + y)));
    }
};

TEST_F(SoftExtTest, ConversionsIn)
{
    for (int i = 0; i < 1000000; i++) {
        float f = Any_Float();
        ASSERT_TRUE(Same(SoftExt(f), f)) << f;
        double d;
        uint64_t b = Rng();
        memcpy(&d, &b, 8);
        if (std::isfinite(d)) {
            ASSERT_TRUE(Same(SoftExt(d), d)) << d;
        }
    }
    for (int i : {0, 1, -1, 2, -2, 3, 107, 32767, -32768, 1000000})
        EXPECT_TRUE(Same(SoftExt(i), i)) << i;
    EXPECT_TRUE(Same(SoftExt(0.999999), 0.999999)) << "the threshold";
    EXPECT_TRUE(Same(SoftExt(-0.0f), -0.0f));
    EXPECT_TRUE(Same(SoftExt(FLT_TRUE_MIN), FLT_TRUE_MIN));
}

// Every float passes through the extended type unchanged, and extended
// numbers round to float as the hardware rounds them: ties, the subnormal
// floats and the overflow to infinity included.
TEST_F(SoftExtTest, RoundingToFloat)
{
    for (int i = 0; i < 1000000; i++) {
        float f = Any_Float();
        ASSERT_EQ(Bits_Of(static_cast<float>(SoftExt(f))), Bits_Of(f));
        SoftExt e = Any_Ext(-160, 130);
        ASSERT_EQ(Bits_Of(static_cast<float>(e)), Bits_Of(static_cast<float>(To_Native(e))))
            << std::hex << e.Mant << " " << std::dec << e.Exp;
    }
    // Exactly half a float step, either side of the even significand, at
    // a normal and a subnormal exponent, and at the top of the range.
    for (int32_t Exp : {0, -130, -149, -150, 127}) {
        for (uint64_t Mant : {0x8000008000000000u, 0x8000018000000000u, 0x8000008000000001u,
                              0xFFFFFF8000000000u, 0xFFFFFF7FFFFFFFFFu}) {
            SoftExt e(false, Exp, Mant);
            EXPECT_EQ(Bits_Of(static_cast<float>(e)), Bits_Of(static_cast<float>(To_Native(e))))
                << std::hex << Mant << " " << std::dec << Exp;
        }
    }
}

TEST_F(SoftExtTest, OperationsOnFloats)
{
    for (int i = 0; i < 1000000; i++)
        Check_Ops(SoftExt(Any_Float()), SoftExt(Any_Float()));
}

// Full 64-bit significands: close exponents give cancellation and carries,
// distant ones sticky bits and ties far below the last place.
TEST_F(SoftExtTest, OperationsOnWideSignificands)
{
    for (int i = 0; i < 500000; i++) {
        SoftExt a = Any_Ext(-70, 70);
        Check_Ops(a, Any_Ext(a.Exp - 2, a.Exp + 2));
        Check_Ops(a, Any_Ext(-200, 200));
        // b a few units in the last place away from a: the difference cancels.
        SoftExt b(!a.Neg, a.Exp, a.Mant - (Rng() % 5));
        Check_Ops(a, b);
        // b exactly half a unit in the last place of a, or just over.
        Check_Ops(a, SoftExt(a.Neg, a.Exp - 64, uint64_t(1) << 63));
        Check_Ops(a, SoftExt(a.Neg, a.Exp - 64, (uint64_t(1) << 63) | 1));
    }
}

// The edges of the format: no path reaches them, but the arithmetic keeps to
// the x87 rules there too (gradual underflow, overflow to infinity).
TEST_F(SoftExtTest, EdgesOfTheExponentRange)
{
    for (int i = 0; i < 200000; i++) {
        Check_Ops(Any_Ext(SoftExt::MinExp, SoftExt::MinExp + 70), Any_Ext(-70, 70));
        Check_Ops(Any_Ext(-8300, -8100), Any_Ext(-8300, -8100));
        Check_Ops(Any_Ext(8100, 8200), Any_Ext(8100, 8200));
        Check_Ops(Any_Ext(SoftExt::MaxExp - 70, SoftExt::MaxExp), Any_Ext(-70, 70));
    }
    // The smallest subnormal, a subnormal that rounds up into the normals, and
    // the largest finite number doubled.
    SoftExt Min(false, SoftExt::MinExp, 1), Max(false, SoftExt::MaxExp, ~uint64_t(0));
    Check_Ops(Min, SoftExt(2));
    Check_Ops(Min, SoftExt(0.5));
    Check_Ops(SoftExt(false, SoftExt::MinExp, ~uint64_t(0) >> 1), Min);
    Check_Ops(Max, SoftExt(2));
    Check_Ops(Max, Max);
}

// Pairs that random operands almost never give, each with the fault it
// would show.
TEST_F(SoftExtTest, HandPickedPairs)
{
    const SoftExt AlmostTwo(false, 0, ~uint64_t(0)); // 2 - 2^-63
    struct Case {
        SoftExt a, b;
        const char *Fault;
    } Cases[] = {
        // 1 / (2 - 2^-63) = 2^-1 (1 + 2^-64 + 2^-128 + ...): the first 128
        // quotient bits end in a tie, broken only by the remainder.
        {SoftExt(1), AlmostTwo, "division drops the sticky bit of its remainder"},
        {SoftExt(-1), AlmostTwo, "division drops the sticky bit of its remainder"},
        {SoftExt(false, 1000, uint64_t(1) << 63), SoftExt(true, -1000, ~uint64_t(0)),
         "division drops the sticky bit of its remainder"},
        // Zeros of both signs: -0 < +0 is false, and the signs of the sums,
        // differences, products and quotients are the hardware's.
        {SoftExt(-0.0f), SoftExt(0.0f), "a zero's sign decides a comparison"},
        {SoftExt(0.0f), SoftExt(-0.0f), "a zero's sign decides a comparison"},
        {SoftExt(-0.0f), SoftExt(-0.0f), "the sign of a sum of zeros"},
        {SoftExt(-0.0f), SoftExt(3), "the sign of a zero quotient or product"},
        {SoftExt(0.0f), SoftExt(-3), "the sign of a zero quotient or product"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Fault);
        Check_Ops(c.a, c.b);
    }
}

// Whole random paths in the two arithmetics, bit for bit.
TEST_F(SoftExtTest, RandomPathsAgree)
{
#if FLT_EVAL_METHOD != 0
    GTEST_SKIP() << "float results stay wider than float in the x87 registers here, so the "
                    "long double path is not the reference";
#endif
    std::uniform_real_distribution<float> Coord(-100, 100);
    for (int Path = 0; Path < 300; Path++) {
        Reset_Tables();
        int n = 1 + static_cast<int>(Rng() % 8);
        for (int k = 0; k < n; k++) {
            float Scale = std::ldexp(1.0f, static_cast<int>(Rng() % 60) - 30);
            CPoints[k] = Ctrl({Coord(Rng) * Scale, Coord(Rng), Coord(Rng) / Scale},
                              {Coord(Rng) / Scale, Coord(Rng) * Scale, Coord(Rng)},
                              static_cast<int16_t>(2 + Rng() % 120));
        }
        CtrlCnt = static_cast<int16_t>(n);
        Hermite3D_Native();
        int16_t Count = PointCnt;
        static EndPointRecTyp Want[MaxPoints]; // a full table: too large for some stacks
        memcpy(Want, VPoints, sizeof Want);
        std::string Fail = FailText;
        FailText[0] = '\0';
        Hermite3D_Soft();
        ASSERT_EQ(PointCnt, Count) << "path " << Path;
        ASSERT_EQ(Fail, FailText);
        ASSERT_EQ(memcmp(Want, VPoints, sizeof Want), 0) << "path " << Path;
    }
}

// The start-up probe's choice between long double and the software type.
class ArithmeticChoiceTest : public StageTest {
protected:
    // A path whose include file changes where the arithmetic keeps 53 bits.
    void Precision_Fixture()
    {
        Points({Ctrl({9998.89368f, -15185.9321f, 8624.46795f},
                     {-1.35836215e-18f, 2.49017911e-12f, -9.61368605e-08f}, 7),
                Ctrl({38600.4451f, -30884.3016f, 1845.46023f},
                     {1.08610386e-13f, -3.05649634e-15f, -4.9586814e-14f}, 5)});
    }
};

// An x86-64 build whose long double is the x87 format computes paths in it.
// The software type would give the same bits, ten times slower, so a probe
// that refused the hardware would be seen nowhere else.
TEST_F(ArithmeticChoiceTest, X86_64TakesTheX87)
{
#if !(defined(__x86_64__) || defined(_M_X64))
    GTEST_SKIP() << "not an x86-64 build";
#endif
    if (!Have_X87)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    Precision_Fixture();
    Hermite3D();
    ASSERT_STREQ(FailText, "");
#if defined(TRAGORA_SOFT_EXT)
    EXPECT_FALSE(Native_Ext_Used()) << "built to take the software arithmetic";
#else
    EXPECT_TRUE(Full_Precision()) << "the x87 rounds long double to fewer than 64 bits";
    EXPECT_TRUE(Native_Ext_Used()) << "the path was computed in the software arithmetic";
#endif
}

// With the x87 precision control at 53 bits, long double is no longer the
// x87 format's arithmetic: the probe must see it, and the path then comes
// from the software type with the bits it has at 64.
TEST_F(ArithmeticChoiceTest, PrecisionControlAt53BitsTakesTheSoftware)
{
#if !defined(_FPU_SETCW) || !defined(_FPU_DOUBLE)
    GTEST_SKIP() << "no x87 precision control through fpu_control.h here";
#else
    if (!Have_X87)
        GTEST_SKIP() << "long double is not the x87 extended format here";
    Precision_Fixture();
    Hermite3D();
    ASSERT_STREQ(FailText, "");
    int16_t Count = PointCnt;
    static EndPointRecTyp Want[MaxPoints]; // a full table: too large for some stacks
    memcpy(Want, VPoints, sizeof Want);

    fpu_control_t Saved, Short;
    _FPU_GETCW(Saved);
    Short = static_cast<fpu_control_t>((Saved & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    _FPU_SETCW(Short);
    bool Probe = Native_Ext_Exact();
    Hermite3D();
    bool Used = Native_Ext_Used();
    int16_t Got = PointCnt;
    bool Same = memcmp(Want, VPoints, sizeof Want) == 0;
    Hermite3D_Native(); // what the hardware alone gives at 53 bits
    bool HardwareDiffers = memcmp(Want, VPoints, sizeof Want) != 0;
    _FPU_SETCW(Saved);

    EXPECT_FALSE(Probe);
    EXPECT_FALSE(Used) << "the path was computed in 53-bit long double";
    EXPECT_EQ(Got, Count);
    EXPECT_TRUE(Same) << "the path differs from the one computed at 64 bits";
    EXPECT_TRUE(HardwareDiffers) << "the fixture no longer tells 53 bits from 64";
#endif
}

} // namespace

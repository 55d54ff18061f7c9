// Decimal to float: the nearest float, ties to even, for the decimals where
// that is hardest to get: exactly halfway between two floats, and a unit of
// the 17th to 25th digit either side (and of the 130th, past the digits
// kept), across the whole range; and random
// decimals of every length against strtof.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "support/halfway_decimal.h"
#include "input/decimal.h"

namespace {

uint32_t Bits_Of(float f)
{
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

uint32_t Convert(const std::string &Text)
{
    return Bits_Of(Decimal_To_Float(Text.data(), static_cast<int>(Text.size())));
}

// Checks the halfway point above the float with bits B and its neighbours,
// as the decimals of DecimalRec and in the plain notation a file holds.
void Check_Halfway(uint32_t B)
{
    DecimalRec H = Halfway_Above(B);
    uint32_t Even = (B & 1) == 0 ? B : B + 1;
    ASSERT_EQ(Convert(H.Text()), Even) << H.Text();
    ASSERT_EQ(Convert("-" + H.Text()), Even | 0x80000000u) << H.Text();
    for (size_t n : {17, 18, 19, 20, 25}) {
        DecimalRec Below = Cut(H, n);
        if (n < H.Digits.size()) { // H has more digits than n
            ASSERT_EQ(Convert(Below.Text()), B) << Below.Text();
        }
        DecimalRec Above = Next_Up(Below);
        ASSERT_EQ(Convert(Above.Text()), B + 1) << Above.Text();
    }
    // More digits than the reading keeps (120): padded with zeros to 130 it
    // is still a tie, and one unit in the 130th digit, which only the note
    // of the digits past the 120th tells, rounds it up; with the digits
    // before a point and after one.
    DecimalRec Long = Cut(H, 130);
    DecimalRec LongUp = Next_Up(Long);
    auto After_Point = [](const DecimalRec &D) {
        return "0." + D.Digits + "e" + std::to_string(D.Exp10 + static_cast<int>(D.Digits.size()));
    };
    ASSERT_EQ(Convert(Long.Text()), Even) << Long.Text();
    ASSERT_EQ(Convert(After_Point(Long)), Even) << After_Point(Long);
    ASSERT_EQ(Convert(LongUp.Text()), B + 1) << LongUp.Text();
    ASSERT_EQ(Convert(After_Point(LongUp)), B + 1) << After_Point(LongUp);
}

TEST(DecimalTest, HalfwayPointsAcrossTheRange)
{
    // Every binade, subnormals included: its first floats, its last, and
    // floats spread through it; the largest float's halfway point is the
    // edge of the range.
    std::mt19937 Rng(25);
    for (uint32_t Field = 0; Field <= 254; Field++) {
        uint32_t Base = Field << 23;
        for (uint32_t Frac : {0u, 1u, 2u, 3u, 0x7FFFFDu, 0x7FFFFEu, 0x7FFFFFu})
            ASSERT_NO_FATAL_FAILURE(Check_Halfway(Base | Frac));
        for (int k = 0; k < 40; k++)
            ASSERT_NO_FATAL_FAILURE(Check_Halfway(Base | (Rng() & 0x7FFFFFu)));
    }
}

TEST(DecimalTest, EdgesOfTheRange)
{
    struct Case {
        const char *Text;
        uint32_t Bits;
    } Cases[] = {
        {"0", 0},
        {"-0.000e5", 0x80000000u},
        {"1", 0x3F800000u},
        {"3.4028235677973366e38", 0x7F7FFFFFu}, // the largest float
        {"3.40282357e38", 0x7F800000u},         // over the halfway point to 2^128
        {"1e39", 0x7F800000u},
        {"-1e39", 0xFF800000u},
        {"1e-46", 0},
        {"-1e-46", 0x80000000u},
        {"7.0064924e-46", 1},           // just over half the smallest float
        {"1.1754942e-38", 0x007FFFFFu}, // the largest subnormal
        {"1.17549435e-38", 0x00800000u},
        {"1e-4294967297", 0},
        {"1e+4294967297", 0x7F800000u},
        {"0.0000000000000000000000000000000000000000000000000001e52", 0x3F800000u},
        {"10000000000000000000000000000000000000000000000000000e-51", 0x41200000u},
        {"9999999999999999999", 0x5F0AC723u},  // 19 digits
        {"99999999999999999999", 0x60AD78ECu}, // 20
    };
    for (const Case &c : Cases)
        EXPECT_EQ(Convert(c.Text), c.Bits) << c.Text;
}

// Random decimals of 1 to 30 digits, the point anywhere or nowhere, with and
// without an exponent, against the C library.
TEST(DecimalTest, RandomDecimalsAsStrtofReadsThem)
{
    std::mt19937_64 Rng(7);
    for (int n = 0; n < 200000; n++) {
        std::string w = Rng() % 2 ? "-" : "";
        int Len = 1 + static_cast<int>(Rng() % 30);
        int Dot = static_cast<int>(Rng() % (Len + 2));
        for (int d = 0; d < Len; d++) {
            if (d == Dot)
                w += '.';
            w += static_cast<char>('0' + Rng() % 10);
        }
        if (Rng() % 2)
            w += "e" + std::to_string(static_cast<int>(Rng() % 100) - 55);
        ASSERT_EQ(Convert(w), Bits_Of(strtof(w.c_str(), nullptr))) << w;
    }
}

// The short decimals that one product or quotient of floats converts: every
// significand next to the limit of 2^24 (above it the conversion of the
// digits would round first) with every power of ten it takes, and random
// short decimals, against the C library.
TEST(DecimalTest, ShortDecimalsAsStrtofReadsThem)
{
    auto Check = [](uint64_t w, int q) {
        std::string Digits = std::to_string(w);
        for (const std::string &t : {Digits + "e" + std::to_string(q), "-" + Digits + "e" + std::to_string(q)})
            ASSERT_EQ(Convert(t), Bits_Of(strtof(t.c_str(), nullptr))) << t;
    };
    for (int q = -12; q <= 12; q++)
        for (uint64_t w = (uint64_t(1) << 24) - 40; w <= (uint64_t(1) << 24) + 40; w++)
            Check(w, q);
    EXPECT_EQ(Convert("1677721.7"), Bits_Of(1677721.75f)); // its digits as a float would round first
    EXPECT_EQ(Convert("0.1"), 0x3DCCCCCDu);
    EXPECT_EQ(Convert("-2.5e-10"), Bits_Of(strtof("-2.5e-10", nullptr)));
    std::mt19937_64 Rng(11);
    for (int n = 0; n < 200000; n++) {
        uint64_t w = Rng() % (uint64_t(1) << (1 + Rng() % 25));
        Check(w, static_cast<int>(Rng() % 23) - 11);
    }
}

} // namespace

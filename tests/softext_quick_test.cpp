// The inline quick cases of the software arithmetic, operation by operation:
// against the x87 where this machine has it, against the general code on
// every machine, and against the x87 results recorded in the vector file on
// every machine, so that the builds that compute paths in software check
// their own compiled arithmetic.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/softext_cases.h"

namespace {

// The words of a case for a failure message.
std::string Show(const CaseRec &c)
{
    char Text[200];
    snprintf(Text, sizeof Text, "op %u: %08x %08x %08x | %08x %08x %08x | %08x %08x %08x",
             static_cast<unsigned>(c.Op), static_cast<unsigned>(c.W[0]), static_cast<unsigned>(c.W[1]),
             static_cast<unsigned>(c.W[2]), static_cast<unsigned>(c.W[3]), static_cast<unsigned>(c.W[4]),
             static_cast<unsigned>(c.W[5]), static_cast<unsigned>(c.W[6]), static_cast<unsigned>(c.W[7]),
             static_cast<unsigned>(c.W[8]));
    return Text;
}

// The position of a blend case as the generator computes it, as bits.
uint32_t Blend_Case(const CaseRec &c)
{
    float F[8] = {Bits_Float(c.W[0]), Bits_Float(c.W[4]), Bits_Float(c.W[1]), Bits_Float(c.W[5]),
                  Bits_Float(c.W[2]), Bits_Float(c.W[6]), Bits_Float(c.W[3]), Bits_Float(c.W[7])};
    return Float_Bits(Blend_Of(F));
}

// Eight floats for a failure message, as bits.
std::string Show_Floats(const float F[8])
{
    std::string Text;
    for (int i = 0; i < 8; i++) {
        char Word[16];
        snprintf(Word, sizeof Word, "%08x ", static_cast<unsigned>(Float_Bits(F[i])));
        Text += Word;
    }
    return Text;
}

::testing::AssertionResult Same_Case(const CaseRec &Got, const CaseRec &Want)
{
    if (memcmp(&Got, &Want, sizeof Got) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n got  " << Show(Got) << "\n want " << Show(Want);
}

::testing::AssertionResult Same_Ext(const SoftExt &Got, const SoftExt &Want)
{
    if (Got.Neg == Want.Neg && Got.Exp == Want.Exp && Got.Mant == Want.Mant)
        return ::testing::AssertionSuccess();
    char Text[120];
    snprintf(Text, sizeof Text, "got %c%016llx p%d, want %c%016llx p%d", Got.Neg ? '-' : '+',
             static_cast<unsigned long long>(Got.Mant), static_cast<int>(Got.Exp), Want.Neg ? '-' : '+',
             static_cast<unsigned long long>(Want.Mant), static_cast<int>(Want.Exp));
    return ::testing::AssertionFailure() << Text;
}

// Two million adversarial cases, each computed by both arithmetics.
TEST(SoftExtQuickCases, AgreeWithTheX87)
{
    if (!Native_Ext_Exact())
        GTEST_SKIP() << "long double is not the x87 extended format here; the vector file "
                        "stands in for it";
    CaseMaker m(20261223);
    for (long i = 0; i < 2000000; i++) {
        CaseRec Soft = Make_Case(m), Native = Soft;
        Compute_Soft(Soft);
        Compute_Native(Native);
        ASSERT_TRUE(Same_Case(Soft, Native)) << "case " << i;
        if (Soft.Op == OpBlend) {
            ASSERT_EQ(Blend_Case(Soft), Native.W[8]) << "the generator's blend, case " << i;
        }
    }
}

// The inline operations give what the general code gives for the same
// operands, on every machine.
TEST(SoftExtQuickCases, InlineAgreesWithGeneral)
{
    CaseMaker m(4);
    for (long i = 0; i < 400000; i++) {
        SoftExt a(0), b(0);
        m.Sum_Pair(a, b);
        ASSERT_TRUE(Same_Ext(a + b, SoftExt::General_Sum(a, b))) << "sum, case " << i;
        m.Product_Pair(a, b);
        ASSERT_TRUE(Same_Ext(a * b, SoftExt::General_Product(a, b))) << "product, case " << i;
        SoftExt e = m.To_Float_Operand();
        ASSERT_EQ(Float_Bits(static_cast<float>(e)), Float_Bits(SoftExt::General_To_Float(e)))
            << "to float, case " << i;
        float f = m.Any_Float();
        ASSERT_TRUE(Same_Ext(SoftExt(f), SoftExt::General_From_Float(f))) << "from float " << f;
        uint64_t Bits = m.Bits();
        double d;
        memcpy(&d, &Bits, 8);
        if (std::isfinite(d)) {
            ASSERT_TRUE(Same_Ext(SoftExt(d), SoftExt::General_From_Double(d))) << "from double " << d;
        }
    }
}

// The integer blend gives the bits of the operations one by one, on every
// machine: at the largest spread of the products' scales it takes and one
// past it, on ties and carries in each sum's rounding, on sums of either sign
// that cancel wholly or in part, zeros, subnormal floats and results beyond
// the float range.
TEST(SoftExtQuickCases, BlendAgreesWithTheOperations)
{
    CaseMaker m(5);
    for (long i = 0; i < 1000000; i++) {
        float F[8];
        m.Blend_Operands(F);
        ASSERT_EQ(Float_Bits(Blend_Of(F)), Float_Bits(Blend_By_Operations(F)))
            << "case " << i << ": " << Show_Floats(F);
    }
}

// The same cases against the x87 itself, where the machine has one.
TEST(SoftExtQuickCases, BlendAgreesWithTheX87)
{
    if (!Native_Ext_Exact())
        GTEST_SKIP() << "long double is not the x87 extended format here";
    CaseMaker m(6);
    for (long i = 0; i < 1000000; i++) {
        float F[8];
        m.Blend_Operands(F);
        ASSERT_EQ(Float_Bits(Blend_Of(F)), Float_Bits(Blend_Native(F)))
            << "case " << i << ": " << Show_Floats(F);
    }
}

// Every case of the vector file, recorded from the x87, computed here.
TEST(SoftExtQuickCases, RecordedX87Results)
{
    FILE *In = fopen(VECTORS, "rb");
    ASSERT_NE(In, nullptr) << VECTORS;
    long Count = 0, Wrong = 0;
    unsigned char Bytes[CaseBytes];
    while (fread(Bytes, 1, CaseBytes, In) == CaseBytes) {
        CaseRec Want;
        for (int w = 0; w < 10; w++) {
            uint32_t v = 0;
            for (int k = 0; k < 4; k++)
                v |= static_cast<uint32_t>(Bytes[4 * w + k]) << (8 * k);
            (w == 0 ? Want.Op : Want.W[w - 1]) = v;
        }
        CaseRec Soft = Want;
        Compute_Soft(Soft);
        if (memcmp(&Soft, &Want, sizeof Soft) != 0 && Wrong++ < 10)
            ADD_FAILURE() << "case " << Count << Same_Case(Soft, Want).message();
        if (Want.Op == OpBlend && Blend_Case(Want) != Want.W[8] && Wrong++ < 10)
            ADD_FAILURE() << "case " << Count << ": the generator's blend gives "
                          << std::hex << Blend_Case(Want) << ", the x87 " << Want.W[8];
        if (Native_Ext_Exact()) { // the file is still what this x87 computes
            CaseRec Native = Want;
            Compute_Native(Native);
            EXPECT_TRUE(Same_Case(Native, Want)) << "case " << Count << " on this x87";
        }
        Count++;
    }
    EXPECT_EQ(ferror(In), 0);
    fclose(In);
    EXPECT_EQ(Count, VectorCount);
    EXPECT_EQ(Wrong, 0) << "of " << Count << " cases";
}

} // namespace

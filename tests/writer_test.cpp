#include "output/writer.h"

#include "system/outfile.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/printf_reference.h"
#include "support/writer_fixture.h"

namespace {

TEST(FormatFloat, SignedZeroTiesAndRange)
{
    struct Case {
        float Value;
        const char *Text;
    } Cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "0.000000"},
        {-4e-7f, "0.000000"},
        {-3e-8f, "0.000000"},
        {3e-8f, "0.000000"},
        {-5e-7f, "0.000000"}, // the float lies just above -0.0000005
        {-6e-7f, "-0.000001"},
        {6e-7f, "0.000001"},
        {0.0078125f, "0.007812"},  // a tie: to the even digit
        {0.0234375f, "0.023438"},  // a tie: to the even digit, upward
        {-0.0078125f, "-0.007812"},
        {0.625f, "0.625000"},
        {-1.5f, "-1.500000"},
        {1e18f, "999999984306749440.000000"},
        {-FLT_MAX, "-340282346638528859811704183484516925440.000000"},
        {FLT_TRUE_MIN, "0.000000"},
        {-FLT_TRUE_MIN, "0.000000"},
    };
    for (const Case &c : Cases) {
        char Text[MaxNumber];
        Format_Float(c.Value, Text);
        EXPECT_STREQ(Text, c.Text) << c.Value;
    }
}

#if defined(__GLIBC__)
// The values where a formatter goes wrong, each compared with glibc's "%f"
// (correctly rounded, ties to even) less the sign of a value that rounds to
// zero.  All 2^32 floats are compared by tests/exhaustive/format_exhaustive.cpp.
TEST(FormatFloat, AgreesWithPrintf)
{
    std::vector<float> Values = {0.0f, -0.0f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN};
    auto Both_Sides = [&Values](float v) {
        for (float s : {v, -v}) {
            Values.push_back(s);
            Values.push_back(std::nextafter(s, 0.0f));
            Values.push_back(std::nextafter(s, s * 2));
        }
    };
    for (int e = -149; e <= 127; e++) // every power of two
        Both_Sides(std::ldexp(1.0f, e));
    for (int e = -10; e <= 38; e++) // powers of ten, and just below them
        Both_Sides(std::pow(10.0f, static_cast<float>(e)));
    for (int k = 1; k < 1 << 17; k += 2) // the ties: odd multiples of 2^-7
        Both_Sides(std::ldexp(static_cast<float>(k), -7));
    for (int k = 1; k < 1 << 17; k += 97) // large odd multiples of 2^-7 and 2^-8
        for (int Shift : {7, 8})
            Both_Sides(std::ldexp(static_cast<float>((1 << 24) - k), -Shift));
    for (int k = 1; k <= 20; k++) // tiny values either side of 0.0000005
        Both_Sides(static_cast<float>(k) * 1e-7f);
    for (uint32_t Bits = 1; Bits < 0x800000; Bits = Bits * 3 + 1) { // subnormals
        float v;
        memcpy(&v, &Bits, 4);
        Both_Sides(v);
    }
    std::mt19937 Rng(7);
    for (int i = 0; i < 200000; i++) { // any bits at all
        uint32_t Bits = Rng();
        float v;
        memcpy(&v, &Bits, 4);
        if (std::isfinite(v))
            Values.push_back(v);
    }
    for (float v : Values) {
        char Want[MaxNumber], Got[MaxNumber];
        Printf_Reference(v, Want);
        ASSERT_EQ(Format_Float(v, Got), static_cast<int>(strlen(Want)));
        ASSERT_STREQ(Got, Want) << std::hexfloat << v;
    }
}
#endif

// The motion's vectors take a shorter road for magnitudes from 2^-9 to below
// 1: the same text as the usual one on both sides of its ends (2^-9, 1, and
// the values below 1 whose decimals round up to 1.000000), on the ties, and on
// a sample of every exponent it takes.
TEST(FormatFloat, SmallNumbersRoadAgrees)
{
    std::vector<float> Values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, FLT_MAX, FLT_TRUE_MIN};
    for (float Edge : {std::ldexp(1.0f, -9), 1.0f, 0.9999995f, 0.0019531f, 0.5f})
        for (float v = Edge, n = 0; n < 3000; n++, v = std::nextafter(v, 0.0f))
            Values.push_back(v);
    for (float v = 1.0f, n = 0; n < 3000; n++, v = std::nextafter(v, 2.0f))
        Values.push_back(v);
    for (int k = 1; k < 1 << 16; k += 2) // the ties below 1: odd multiples of 2^-7 .. 2^-16
        for (int Shift = 7; Shift <= 16; Shift++)
            if (k < 1 << Shift)
                Values.push_back(std::ldexp(static_cast<float>(k), -Shift));
    std::mt19937 Rng(3);
    for (int e = -12; e <= 2; e++) // every exponent of the road and around it
        for (int i = 0; i < 20000; i++)
            Values.push_back(std::ldexp(1.0f + static_cast<float>(Rng() & 0x7FFFFF) / 0x800000, e));
    for (float v : Values)
        for (float s : {v, -v}) {
            char Want[MaxNumber], Got[MaxNumber];
            int n = Format_Float(s, Want);
            ASSERT_EQ(Format_Small_Float(s, Got), n) << std::hexfloat << s;
            ASSERT_STREQ(Got, Want) << std::hexfloat << s;
        }
}

TEST_F(WriterTest, EchoKeepsFieldOrderAndRawFrameCounts)
{
    Points({Ctrl({-0.0f, 4e-7f, -7.25f}, {1, 2, 3}, -32768), Ctrl({0, 0, 0}, {0, 0, 0}, 32767)});
    VPoints[0] = EndPointRecTyp(-2e-8f, 1.5f, -6e-7f);
    Start_Output();
    Write_Output(VPoints[0], 0);
    End_Output();
    EXPECT_STREQ(FailText, "");
    EXPECT_EQ(Written(),
              "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n"
              "// Echoing 2 Control Points\n"
              "// 0.000000 0.000000 -7.250000   1.000000 2.000000 3.000000   -32768\n"
              "// 0.000000 0.000000 0.000000   0.000000 0.000000 0.000000   32767\n"
              "\n"
              "#switch(HERMITE_FRAME)\n"
              "    #case (0)\n"
              "        #declare HERMITE_VEC = <0.000000,1.500000,-0.000001>;\n"
              "        #break;\n"
              "    #else\n"
              "        #error \"Invalid Hermite Frame\"\n"
              "#end // switch HERMITE_FRAME\n");
}

// --orient's lines: its comment line after the other options', and in each
// case the direction (declared once: with --motion it is the motion's), the
// up and right vectors and the matrix of the three, written as the motion's
// vectors are.  A run without --orient writes none of them.
TEST_F(WriterTest, OrientLinesAfterTheMotionsWithTheDirectionOnce)
{
    const std::string Head = "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n"
                             "// Echoing 1 Control Points\n"
                             "// 0.000000 0.000000 0.000000   1.000000 0.000000 0.000000   2\n";
    const std::string Case = "\n#switch(HERMITE_FRAME)\n"
                             "    #case (0)\n"
                             "        #declare HERMITE_VEC = <0.000000,1.500000,-0.000001>;\n";
    const std::string Motion = "        #declare HERMITE_VEL = <0.500000,-0.001000,0.000000>;\n"
                               "        #declare HERMITE_DIR = <0.600000,-0.800000,0.000000>;\n"
                               "        #declare HERMITE_DIST = 1250.500000;\n";
    const std::string Orient =
        "        #declare HERMITE_UP = <0.000000,0.000000,1.000000>;\n"
        "        #declare HERMITE_RIGHT = <-0.800000,-0.600000,0.000000>;\n"
        "        #declare HERMITE_TURN = transform { matrix <-0.800000,-0.600000,0.000000, "
        "0.000000,0.000000,1.000000, 0.600000,-0.800000,0.000000, 0,0,0> }\n";
    const std::string Tail = "        #break;\n"
                             "    #else\n"
                             "        #error \"Invalid Hermite Frame\"\n"
                             "#end // switch HERMITE_FRAME\n";
    const std::string MotionComment =
        "// --motion: HERMITE_VEL (per frame), HERMITE_DIR and HERMITE_DIST in every case\n";
    const std::string EvenComment = "// --even-speed: the frames of each segment at equal distances along it\n";
    const std::string OrientComment =
        "// --orient: HERMITE_DIR, HERMITE_UP, HERMITE_RIGHT and HERMITE_TURN in every case\n";
    const std::string Dir = "        #declare HERMITE_DIR = <0.600000,-0.800000,0.000000>;\n";
    struct Case_ {
        bool Motion, Even, Orient;
        std::string Text;
    } Cases[] = {
        {false, false, false, Head + Case + Tail},
        {true, false, false, Head + MotionComment + Case + Motion + Tail},
        {false, false, true, Head + OrientComment + Case + Dir + Orient + Tail},
        {true, false, true, Head + MotionComment + OrientComment + Case + Motion + Orient + Tail},
        {false, true, true, Head + EvenComment + OrientComment + Case + Dir + Orient + Tail},
        {true, true, true, Head + MotionComment + EvenComment + OrientComment + Case + Motion + Orient + Tail},
    };
    for (const Case_ &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text.substr(Head.size(), 120)));
        rewind(OutFile);
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, 2)});
        MotionOption = c.Motion;
        EvenSpeedOption = c.Even;
        OrientOption = c.Orient;
        VVel[0] = EndPointRecTyp(0.5f, -0.001f, -0.0f);
        VDir[0] = EndPointRecTyp(0.6f, -0.8f, 0);
        VDist[0] = 1250.5f;
        VUp[0] = EndPointRecTyp(0, -0.0f, 1);
        VRight[0] = EndPointRecTyp(-0.8f, -0.6f, 0);
        Start_Output();
        Write_Output(EndPointRecTyp(-2e-8f, 1.5f, -6e-7f), 0);
        End_Output();
        std::string Got = Written().substr(0, c.Text.size());
        EXPECT_EQ(Got, c.Text);
        EXPECT_TRUE(Is_Include(Got.data(), Got.size()));
    }
}

} // namespace

#include "output/writer.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "printf_reference.h"
#include "stage_fixture.h"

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
// zero.  All 2^32 floats are compared by tests/format_exhaustive.cpp.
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

class WriterTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Open_Scratch(OutFile, OutName, "out"));
    }
    void TearDown() override
    {
        Close_Scratch(OutFile, OutName);
        StageTest::TearDown();
    }

    std::string OutName; // the scratch file behind OutFile

    // Everything written to OutFile so far.
    std::string Written()
    {
        fflush(OutFile);
        rewind(OutFile);
        std::string Text;
        int c;
        while ((c = getc(OutFile)) != EOF)
            Text += static_cast<char>(c);
        return Text;
    }
};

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

// What counts as an include file of this tool, which a run may write over:
// the structure (comment lines, then the switch), not the first words.
TEST_F(WriterTest, IncludeFilesAreKnownByTheirStructure)
{
    Points({Ctrl({0, 0, 0}, {1, 0, 0}, 3), Ctrl({1, 0, 0}, {0, 0, 0}, 9)});
    VPoints[0] = EndPointRecTyp(0, 0, 0);
    Start_Output();
    Write_Output(VPoints[0], 0);
    End_Output();
    std::string Written_Now = Written();
    std::string Crlf;
    for (char c : Written_Now)
        Crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    size_t Switch = Written_Now.find("#switch");
    struct Case {
        std::string Text;
        bool Ours;
    } Cases[] = {
        {Written_Now, true},
        {Crlf, true}, // written on Windows
        {Written_Now.substr(0, Switch + 22), true}, // cut short just after the switch
        {Written_Now.substr(0, Switch + 30), true}, // cut short inside the frames
        {"// Tragora 1.0\n// Echoing 1 Control Points\n#switch(HERMITE_FRAME)\n    #case (0)\n"
         "        #declare HERMITE_X = 0.000000;\n",
         true}, // an earlier version: other header, no empty line
        {"//\n\n\n#switch(HERMITE_FRAME)", true},
        {Written_Now.substr(0, Switch), false}, // cut before the switch: any note looks so
        {Written_Now.substr(0, Switch + 21), false}, // the switch line itself cut
        {"// Tragora notes for the next shot\n// camera moves left\n", false},
        {"// Tragora 1.2 - now using HERMITE_VEC\n#declare Camera = 1;\n#switch(HERMITE_FRAME)\n",
         false},
        {"#switch(HERMITE_FRAME)\n    #case (0)\n", false}, // not without the header
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", false},
        {" // Tragora 1.2\n#switch(HERMITE_FRAME)\n", false},
        {"// Tragora 1.2\n #switch(HERMITE_FRAME)\n", false},
        {"// Tragora 1.2\n#switch(HERMITE_FRAME) // frames\n", false},
        {"// Tragora 1.2\n#switch(HERMITE_FRAMES)\n", false},
        {"\xef\xbb\xbf// Tragora 1.2\n#switch(HERMITE_FRAME)\n", false},
        {"", false},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text.substr(0, 60)));
        EXPECT_EQ(Is_Include(c.Text.data(), c.Text.size()), c.Ours);
    }
}

} // namespace

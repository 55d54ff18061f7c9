#include "output/writer.h"

#include <cfloat>
#include <string>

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

class WriterTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        OutFile = tmpfile();
        ASSERT_NE(OutFile, nullptr);
    }
    void TearDown() override
    {
        fclose(OutFile);
        OutFile = nullptr;
        StageTest::TearDown();
    }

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

} // namespace

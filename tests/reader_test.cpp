#include "input/reader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "output/writer.h"
#include "support/include_model.h"
#include "support/stage_fixture.h"

namespace {

class ReaderTest : public StageTest {
protected:
    // Reads the bytes; expects success.
    void ReadOk(const std::string &Bytes)
    {
        ASSERT_NO_FATAL_FAILURE(Input(Bytes));
        Read_Input();
        ASSERT_STREQ(FailText, "");
    }
};

TEST_F(ReaderTest, ThreeRecordsOnThreeLines)
{
    ASSERT_NO_FATAL_FAILURE(ReadOk("0 0 0 1 0 0 10\n5 0 0 1 0 0 10\n5 5 0 0 1 0 10\n"));
    ASSERT_EQ(CtrlCnt, 3);
    EXPECT_EQ(CPoints[1].Vpt.x, 5);
    EXPECT_EQ(CPoints[1].Vpt.y, 0);
    EXPECT_EQ(CPoints[2].DVpt.x, 0);
    EXPECT_EQ(CPoints[2].DVpt.y, 1);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(CPoints[k].Frames, 10);
}

// Layouts of the numbers 1, 2, 3 ... that must read as the same control
// points as one point a line would: white space of any kind, line ends of
// any platform, comments anywhere, and line breaks anywhere, regular or not.
TEST_F(ReaderTest, EveryLayoutReadsAsOnePointALine)
{
    struct Case {
        const char *Text;
        int Points;
    } Cases[] = {
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n", 2},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14\n", 2},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14", 2},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n\n\n  \t\n", 2},
        {"1\t2\v3\f4 5 6 7\n8 9 10 11 12 13 14\n", 2},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n", 2},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n\x1a", 2},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\x1a garbage after the end", 2},
        {"1 2 3 4 5 6 7\r8 9 10 11 12 13 14\r", 2},
        {("\xef\xbb\xbf" "1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n"), 2}, // UTF-8 BOM
        // Regular splits, one number a line, and blank lines anywhere.
        {"1 2 3\n4 5 6\n7\n8 9 10\n11 12 13\n14\n", 2},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n", 2},
        {"\n\n1 2 3 4 5 6\n\n7\n\n\n8 9 10 11 12 13\n14", 2},
        {"1 2 3\n\n\n4 5 6 7\n8 9 10\n11 12 13 14\n", 2},
        {"1 2 3\n4 5 6\n7 8 9 10\n11 12 13\n14\n", 2},
        // Irregular: each point split its own way, a point ending inside a
        // line, numbers wrapped at a fixed width as scripts and fmt write them,
        // a first point split by a comment and two points on one line.
        {"\n\n1\n2\n3\n4 5\n6 7 8 9\n10 11 12\n13\n14\n", 2},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13\n14\n", 2},
        {"1 2 3 4 5 6 7 8\n9 10 11 12 13 14\n", 2},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13\n14\n", 2},
        {"1 2 3 4 5 6\n7\n8 9 10 11 12 13 14\n", 2},
        {"1 2 3\n4 5 6\n7\n8 9 10 11 12 # and a comment\n13\n14\n", 2},
        {"1 2 3\n4 5 6\n7\n8 9\n10 11 12\n13\n14\n", 2},
        {"1 2 3\n4 5 6\n7\n8\n9 10 11 12 13 14\n", 2},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13\r\n14 15 16 17 18 19 20 21\r\n", 3},
        {"1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15\n16 17 18 19 20 21\n", 3},
        {"1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n16 17 18 19 20\n21\n", 3},
        {"1 2 3 # the start\n4 5 6 7\n8 9 10 11 12 13 14\n15 16 17 18 19 20 21\n", 3},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14\n15 16 17 18 19 20 21\n", 3},
        // Comments: from '#' or "//" where a number could begin to the line
        // end (LF, CR LF or CR), on lines of their own or inside a point.
        {"# x y z  dx dy dz  frames\n1 2 3 4 5 6 7 # start\n8 9 10 11 12 13 14 // end\n", 2},
        {"// 2 points\r\n1 2 3 4 5 6 7 #\r\n8 9 10 11 12 13 14\t//\r\n", 2},
        {"1 2 3 4 5 6 7 # a lone CR ends a comment\r8 9 10 11 12 13 14\r", 2},
        {"1 2 3 # position\n4 5 6 # tangent\n7 # frames\n8 9 10 #\n11 12 13\n14 # end", 2},
        {"1 2 3\n# the tangent:\n4 5 6 7\n8 9 10\n// the tangent:\n11 12 13 14\n", 2},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14 # 15 16 \x1a 17\n18 19", 2}, // Ctrl-Z ends all
        {"\xef\xbb\xbf# a comment right after the byte order mark\n"
         "1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n",
         2},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
        Reset_Tables();
        ASSERT_NO_FATAL_FAILURE(ReadOk(c.Text));
        TearDown();
        ASSERT_EQ(CtrlCnt, c.Points);
        for (int k = 0; k < c.Points; k++) {
            const CtrlRecTyp &p = CPoints[k];
            const float Got[] = {p.Vpt.x, p.Vpt.y, p.Vpt.z, p.DVpt.x, p.DVpt.y, p.DVpt.z,
                                 static_cast<float>(p.Frames)};
            for (int f = 0; f < 7; f++)
                EXPECT_EQ(Got[f], 7 * k + f + 1) << "control point " << k + 1 << ", field " << f;
        }
    }
}

// A file refused for a number missing, one too many or a word that is no
// number: the message names the first line that departs from the layout that
// most control points share, where that line is not the one it names anyway.
TEST_F(ReaderTest, RefusalsNameTheLineThatDepartsFromTheLayout)
{
    struct Case {
        const char *Text;
        const char *Message;
    } Cases[] = {
        // One point a line: line 1 short of a number is found only at the end.
        {"1 2 3 4 5 6\n7 8 9 10 11 12 13\n14 15 16 17 18 19 20\n21 22 23 24 25 26 27\n",
         "Reading Input: line 4: control point 4 has only 6 of 7 numbers; line 1 holds 6 numbers "
         "where the other lines hold 7"},
        {"0 0 0 1 0 0 3\n1 0 0 1 0 3\n2 0 0 1 0 0 3\n3 0 0 1.5 0 0 3\n",
         "Reading Input: line 4: control point 4 has only 6 of 7 numbers; line 2 holds 6 numbers "
         "where the other lines hold 7"},
        {"1 2 3 4 5 6 7 # a comment is no number\n8 9 10 11 12 13 14 15 # nor is this\n"
         "16 17 18 19 20 21 22\n",
         "Reading Input: line 3: control point 4 has only 1 of 7 numbers; line 2 holds 8 numbers "
         "where the other lines hold 7"},
        {"0 0 0 1 0 0 3\n1 0 0 1 0 0 3\n2 0 0 1 0 0 3 3\n",
         "Reading Input: line 3: control point 4 has only 1 of 7 numbers; line 3 holds 8 numbers "
         "where the other lines hold 7"},
        // Lines of comments only are not counted; the line numbers are the file's.
        {"# x y z dx dy dz frames\n0 0 0 1 0 0 3 # start\n\n1 0 0 1 0 0 # no count\n"
         "2 0 0 1 0 0 3\n3 0 0 0 0 0 3\n",
         "Reading Input: line 6: control point 4 has only 6 of 7 numbers; line 4 holds 6 numbers "
         "where the other lines hold 7"},
        // A number that misfits the field it moved into.
        {"0 0 0 1 0 0\n3.5 0 0 1 0 0 3 # the words of comments\n1 0 0 1 0 0 3 # are not counted\n"
         "2 0 0 1 0 0 3 // in the lines after\n",
         "Reading Input: line 2: frame count of control point 1 (which begins on line 1) is not a "
         "whole number: \"3.5\"; line 1 holds 6 numbers where the other lines hold 7"},
        {"0 0 0 1 0 0 3\n1 0 0 1 0 0 0.5 3\n2 0 0 1 0 0 3\n",
         "Reading Input: line 2: frame count of control point 2 is not a whole number: \"0.5\"; "
         "line 2 holds 8 numbers where the other lines hold 7"},
        {"0 0 0 1 0 0 3\n1 0 0 1 0 0 3\n2 0 0 1 0 3\n3.25 0 0 1 0 0 3\n4 0 0 1 0 0 3\n",
         "Reading Input: line 4: frame count of control point 3 (which begins on line 3) is not a "
         "whole number: \"3.25\"; line 3 holds 6 numbers where the other lines hold 7"},
        // Other layouts: a split, two points a line, two a line then one.
        {"1 2 3\n4 5 6\n7\n8 9 10\n11 12\n13\n15 16 17\n18 19 20\n21\n",
         "Reading Input: line 7: control point 3 has only 6 of 7 numbers; line 5 holds 2 numbers "
         "where the lines of the other control points hold 3, 3 and 1"},
        {"1 2 3\n4 5 6\n7\n8 9 10\n11 12 13 14\n15\n16 17 18\n19 20 21\n22\n",
         "Reading Input: line 9: control point 4 has only 1 of 7 numbers; line 5 holds 4 numbers "
         "where the lines of the other control points hold 3, 3 and 1"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9 10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n",
         "Reading Input: line 14: control point 3 has only 6 of 7 numbers; line 9 holds 2 numbers "
         "where the other lines hold 1"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14\n15 16 17 18 19 20 21 22 23 24 25 26 27\n"
         "28 29 30 31 32 33 34 35 36 37 38 39 40 41\n",
         "Reading Input: line 3: control point 6 has only 6 of 7 numbers; line 2 holds 13 numbers "
         "where the other lines hold 14"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14\n15 16 17 18 19 20 21\n22 23 24 25 26 27\n"
         "28 29 30 31 32 33 34\n",
         "Reading Input: line 4: control point 5 has only 6 of 7 numbers; line 3 holds 6 numbers "
         "where the other lines hold 7"},
        // The last point short of one number, on its own line or lines: the
        // frame count it needs though no frame uses it.
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0\n",
         "Reading Input: line 2: control point 2 has only 6 of 7 numbers; the last control point "
         "needs a frame count too, though it goes unused"},
        {"1 2 3\n4 5 6\n7\n8 9 10\n11 12 13\n",
         "Reading Input: line 4: control point 2 has only 6 of 7 numbers; the last control point "
         "needs a frame count too, though it goes unused"},
        // No line departs, or none before the word refused: the message alone.
        {"0 0 a # the start\n1 0 0 3\n1 0 0 1 0 0 3\n2 0 0 1 0 0 3\n",
         "Reading Input: line 1: position z of control point 1 is not a number: \"a\""},
        {"0 0 0 # the start\n1 0 0 3\n1 0 0 1 0 0 3\n2 0 0 1 a 0 3\n",
         "Reading Input: line 4: tangent y of control point 3 is not a number: \"a\""},
        {"0 0 a 1 0 0 3\n1 0 0 1 0 3\n2 0 0 1 0 0 3\n",
         "Reading Input: line 1: position z of control point 1 is not a number: \"a\""},
        {"1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n16 17 18 19\n",
         "Reading Input: line 3: control point 3 has only 5 of 7 numbers"},
        // The line that fails holds whole points itself, in a file of points
        // split over lines: it departs from nothing.
        {"1 2 3\n4 5 6\n7\n8 9 10 11 12 13 2.5\n15 16 17\n18 19 20\n21\n",
         "Reading Input: line 4: frame count of control point 2 is not a whole number: \"2.5\""},
        {"1 2 3\n4 5 6\n7\n8 9 10\n11 12 13\n14\n15 16 17 18 19 20 2.5\n",
         "Reading Input: line 7: frame count of control point 3 is not a whole number: \"2.5\""},
        {"1 2 3\n4 5 6\n7\n8 9 10 11 12 13 14 15 16 17 18 19 20 2.5\n15 16 17\n18 19 20\n21\n",
         "Reading Input: line 4: frame count of control point 3 is not a whole number: \"2.5\""},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
        Reset_Tables();
        ASSERT_NO_FATAL_FAILURE(Input(c.Text));
        Read_Input();
        TearDown();
        EXPECT_STREQ(FailText, c.Message);
        EXPECT_EQ(CtrlCnt, 0);
    }
}

// Number spellings of the decimal grammar and the float each must become.
TEST_F(ReaderTest, NumbersAreConvertedWithCorrectRounding)
{
    struct Case {
        const char *Text;
        float Value;
    } Cases[] = {
        {"-1.5e2", -150.0f},
        {"+.5", 0.5f},
        {"5.", 5.0f},
        {"1E-3", 0.001f},
        {"0.1", 0.1f},
        {"-0", -0.0f},
        {"16777217", 16777216.0f},       // a tie: goes to the even float
        {"16777219", 16777220.0f},       // the other tie
        {"3.4028235e38", 3.4028235e38f}, // the largest float
        {"1e-50", 0.0f},                 // below the smallest float: zero
        {"-1e-4294967297", -0.0f},       // an exponent that a 32-bit int cannot hold
        {"0e4294967297", 0.0f},
        {"1.401298464324817e-45", 1.401298464324817e-45f},
        // Exactly halfway between 1 and the next float, and either side of it
        // by one unit in the 25th digit or far down a long digit string.
        {"1.000000059604644775390625", 1.0f},
        {"1.000000059604644775390626", 1.00000012f},
        {"1.000000059604644775390624", 1.0f},
        {"1.00000005960464477539062500000000000000000000000000000000001", 1.00000012f},
        // Rounded to double first, this would become 1048576.0625, a tie that
        // goes down; the decimal itself lies above the tie.
        {"1048576.0625000001", 1048576.125f},
        // One below the halfway point between the largest float and 2^128.
        {"340282356779733661637539395458142568447", FLT_MAX},
        // Halfway between 0 and the smallest float: to even, zero; just over.
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319"
         "094181060791015625e-46",
         0.0f},
        {"7.0064923216240854e-46", FLT_TRUE_MIN},
        {"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "2.5",
         2.5f},
        {"0.333333333333333333333333333333333333333333333333333333333333333333333333333333333333"
         "333333333333333333333333333333333333333333333333333333333333333333333333333333333333333"
         "333333333333333333333333333333333333333333333333333333333333333333333333333333333333333",
         1.0f / 3.0f},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Text);
        Reset_Tables();
        ASSERT_NO_FATAL_FAILURE(ReadOk(std::string(c.Text) + " 0 0 0 0 0 1\n"));
        TearDown();
        ASSERT_EQ(CtrlCnt, 1);
        EXPECT_EQ(CPoints[0].Vpt.x, c.Value);
        EXPECT_EQ(std::signbit(CPoints[0].Vpt.x), std::signbit(c.Value));
    }
}

// Short decimals take a quicker road than long ones; both must give what
// strtof gives.  Random decimals of up to 9 digits, with and without a point
// and an exponent, 600 to a file.
TEST_F(ReaderTest, ShortDecimalsReadAsStrtofReadsThem)
{
    std::mt19937 Rng(11);
    const int Points = 100; // to a file
    for (int File = 0; File < 300; File++) {
        std::string Text;
        std::vector<std::string> Words;
        for (int k = 0; k < Points; k++) {
            for (int f = 0; f < 6; f++) {
                std::string w = Rng() % 3 == 0 ? "-" : "";
                int Len = 1 + static_cast<int>(Rng() % 9);
                int Dot = static_cast<int>(Rng() % (Len + 2)); // past the end: none
                for (int d = 0; d < Len; d++) {
                    if (d == Dot)
                        w += '.';
                    w += static_cast<char>('0' + Rng() % 10);
                }
                if (Rng() % 3 == 0)
                    w += "e" + std::to_string(static_cast<int>(Rng() % 31) - 15);
                Words.push_back(w);
                Text += w + " ";
            }
            Text += "3\n";
        }
        Reset_Tables();
        ASSERT_NO_FATAL_FAILURE(ReadOk(Text));
        TearDown();
        ASSERT_EQ(CtrlCnt, Points);
        for (int k = 0; k < Points; k++) {
            const float Got[] = {CPoints[k].Vpt.x,  CPoints[k].Vpt.y,  CPoints[k].Vpt.z,
                                 CPoints[k].DVpt.x, CPoints[k].DVpt.y, CPoints[k].DVpt.z};
            for (int f = 0; f < 6; f++) {
                const std::string &w = Words[6 * k + f];
                float Want = strtof(w.c_str(), nullptr);
                ASSERT_EQ(memcmp(&Got[f], &Want, sizeof Want), 0) << w;
            }
        }
    }
}

TEST_F(ReaderTest, FrameCountsAtTheEdgesOfSixteenBits)
{
    ASSERT_NO_FATAL_FAILURE(ReadOk("0 0 0 0 0 0 -32768\n0 0 0 0 0 0 +32767\n0 0 0 0 0 0 -0\n0 0 0 0 0 0 010\n"));
    ASSERT_EQ(CtrlCnt, 4);
    EXPECT_EQ(CPoints[0].Frames, -32768);
    EXPECT_EQ(CPoints[1].Frames, 32767);
    EXPECT_EQ(CPoints[2].Frames, 0);
    EXPECT_EQ(CPoints[3].Frames, 10); // leading zeros: decimal, never octal
}

TEST_F(ReaderTest, LongRunsOfBlanksAndTheFullTable)
{
    std::string Text = "0 0 0 1 0 0 3" + std::string(100000, ' ') + "\n";
    for (int k = 1; k < MaxCtrl; k++)
        Text += std::to_string(k) + " 0 0 1 0 0 3\n";
    ASSERT_NO_FATAL_FAILURE(ReadOk(Text));
    ASSERT_EQ(CtrlCnt, MaxCtrl);
    EXPECT_EQ(CPoints[MaxCtrl - 1].Vpt.x, MaxCtrl - 1);
}

TEST_F(ReaderTest, LongestNumberIsRead)
{
    ASSERT_NO_FATAL_FAILURE(ReadOk("1." + std::string(MaxToken - 2, '0') + " 0 0 0 0 0 1"));
    EXPECT_EQ(CPoints[0].Vpt.x, 1.0f);
}

// Inputs that must be refused, with the exact message.
TEST_F(ReaderTest, BadInputIsRefusedNamingTheLine)
{
    std::string OneTooMany;
    for (int k = 0; k <= MaxCtrl; k++)
        OneTooMany += "0 0 0 1 0 0 3\n";
    const std::string TooMany = "Reading Input: line " + std::to_string(MaxCtrl + 1) +
                                ": more than " + std::to_string(MaxCtrl) + " control points";
    struct Case {
        std::string Text;
        const char *Message;
    } Cases[] = {
        {"", "Reading Input: no control points"},
        {" \n\t\r\n\n", "Reading Input: no control points"},
        {"\x1a" "0 0 0 1 0 0 3\n", "Reading Input: no control points"},
        {"\xef\xbb\xbf", "Reading Input: no control points"},
        {"# only a comment\n// and another\n", "Reading Input: no control points"},
        // An include file of this tool, whole or its start, with either line
        // end, or as a failed run leaves it: all comments and directives.
        {std::string(HeaderLine) + "// Echoing 2 Control Points\n"
             "// 0.000000 0.000000 0.000000   1.000000 0.000000 0.000000   3\n"
             "// 1.000000 0.000000 0.000000   0.000000 0.000000 0.000000   9\n\n"
             "#switch(HERMITE_FRAME)\n    #case (0)\n",
         "Reading Input: the file is an include file written by tragora, not a file of control "
         "points"},
        {"\xef\xbb\xbf" "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding "
         "semicolons!)\r\n// Echoing 2 Control Points\r\n",
         "Reading Input: the file is an include file written by tragora, not a file of control "
         "points"},
        {std::string(HeaderLine) + FailedLine + "Reading Input: no control points\"\n",
         "Reading Input: the file is an include file written by tragora, not a file of control "
         "points"},
        // ... or cut off while it was written in place, its header still to
        // come.
        {"#error \"tragora: being written, or cut off while written\"" +
             std::string(HeaderLine.size() - 1 - 57, ' ') + "\n// Echoing 2 Control Points\n",
         "Reading Input: the file is an include file written by tragora, not a file of control "
         "points"},
        {"// Tragora 1.2 is what I use\n# and no points\n", "Reading Input: no control points"},
        {"0 0 0 1 0 0 x\n",
         "Reading Input: line 1: frame count of control point 1 is not a whole number: \"x\""},
        {"0 0 0 1 0 0 10.0\n",
         "Reading Input: line 1: frame count of control point 1 is not a whole number: \"10.0\""},
        {"0 0 0 1 0 0 1e3\n",
         "Reading Input: line 1: frame count of control point 1 is not a whole number: \"1e3\""},
        {"0 0 0 1 0 0 3\n0 0 a 1 0 0 3\n",
         "Reading Input: line 2: position z of control point 2 is not a number: \"a\""},
        // Line ends: LF, CR LF and a lone CR each end one line.
        {"0 0 0 1 0 0 3\r\n\r\n0 0 a 1 0 0 3\r\n",
         "Reading Input: line 3: position z of control point 2 is not a number: \"a\""},
        {"0 0 0 1 0 0 3\r\r0 0 a 1 0 0 3\r",
         "Reading Input: line 3: position z of control point 2 is not a number: \"a\""},
        {"0 0 0 1 0 0 3\n\r\n\r0 0 a 1 0 0 3\n",
         "Reading Input: line 4: position z of control point 2 is not a number: \"a\""},
        // Text encodings: UTF-8 with a byte order mark reads (see
        // EveryLayoutReadsAsOnePointALine); UTF-16 and UTF-32, with either
        // byte order, cannot.  UTF-32's mark begins as UTF-16's does.
        {std::string("\xff\xfe\0\0" "0\0\0\0", 8),
         "Reading Input: the file is UTF-32 text; save it as UTF-8 or ANSI text"},
        {std::string("\0\0\xfe\xff" "\0\0\0" "0", 8),
         "Reading Input: the file is UTF-32 text; save it as UTF-8 or ANSI text"},
        {std::string("0\0\0\0 \0\0\0", 8),
         "Reading Input: the file is UTF-32 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\0\0\0" "0", 4),
         "Reading Input: the file is UTF-32 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\xff\xfe" "0\0 \0", 6),
         "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        {std::string("\xfe\xff\0" "0\0 ", 6),
         "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        {"\xff\xfe", "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        // Without a byte order mark: a character and a zero byte, either way
        // round (or a blank, or the '#' of a comment, or a character beyond
        // ASCII: an e acute, a no-break space).
        {std::string("0\0 \0" "0\0", 6),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\0" "0\0 ", 4),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\n\0#\0", 4),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\xe9\0" "t\0", 4),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\0\xe9\0t", 4),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\xa0\0" "1\0", 4),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\x1a\0", 2), "Reading Input: no control points"},
        {std::string("\0\0", 2),
         "Reading Input: line 1: position x of control point 1 is not a number: \"??\""},
        // Commas between the numbers; the word is quoted, shortened when long.
        // One comma between digits may be a decimal comma: both hints.
        {"0,0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"0,0\"; "
         "use a point for decimals and blanks between numbers, not commas"},
        {"1,5 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1,5\"; "
         "use a point for decimals and blanks between numbers, not commas"},
        {"0 -0,25e1 0 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is not a number: \"-0,25e1\"; "
         "use a point for decimals and blanks between numbers, not commas"},
        {"0, 0, 0, 1, 0, 0, 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"0,\"; "
         "separate the numbers with blanks, not commas"},
        {",5 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \",5\"; "
         "separate the numbers with blanks, not commas"},
        {"1,e5 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1,e5\"; "
         "separate the numbers with blanks, not commas"},
        {"1,5e 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1,5e\"; "
         "separate the numbers with blanks, not commas"},
        {"0,0,0, 1,0,0, 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"0,0,0,\"; "
         "separate the numbers with blanks, not commas"},
        {"0.125,0.250,0.375,0.500,0.625 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: "
         "\"0.125,0.250,0.375,0.500,...\"; separate the numbers with blanks, not commas"},
        {"abcdefghijklmnopqrstuvwxy 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: "
         "\"abcdefghijklmnopqrstuvwxy\""},
        // A number missing in the middle shifts the ones after it; the line
        // that lacks it is named too (more in RefusalsNameTheLineThat...).
        {"0 0 0 1 0 0 3\n1 0 0 1 0 3\n2.5 0 0 1 0 0 3\n",
         "Reading Input: line 3: frame count of control point 2 (which begins on line 2) is not "
         "a whole number: \"2.5\"; line 2 holds 6 numbers where the other lines hold 7"},
        // A control point over several lines.
        {"0 0 0 1 0 0\n3\n1 0 0 1 0 0\n2.5\n",
         "Reading Input: line 4: frame count of control point 2 (which begins on line 3) is not "
         "a whole number: \"2.5\""},
        {"0 0 0 1 0 0 3\n0 0\n0 0x1p3 0 3\n",
         "Reading Input: line 3: tangent x of control point 2 (which begins on line 2) is not a "
         "number: \"0x1p3\""},
        {std::string("0 0 0 1 \0 0 3\n", 14),
         "Reading Input: line 1: tangent y of control point 1 is not a number: \"?\""},
        {"0 0 0 a\x7f" "b 0 0 3\n",
         "Reading Input: line 1: tangent x of control point 1 is not a number: \"a?b\""},
        // Characters that look like a minus or a blank, in UTF-8 and ANSI;
        // a 0xA0 byte inside a UTF-8 character (here an a grave) is none.
        {"\xe2\x88\x92" "5 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"???5\"; it "
         "holds a Unicode minus sign: type a plain - instead"},
        {"0 1\xc2\xa0" "5 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is not a number: \"1??5\"; it "
         "holds a no-break space: separate the numbers with ordinary blanks"},
        {"0 1\xa0" "5 0 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is not a number: \"1?5\"; it "
         "holds a no-break space: separate the numbers with ordinary blanks"},
        {"\xa0" "1 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"?1\"; it "
         "holds a no-break space: separate the numbers with ordinary blanks"},
        {"1\xc3\xa0 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1??\""},
        // Comments begin only where a number could.
        {"0 0 0 1 0 0 3#start\n",
         "Reading Input: line 1: frame count of control point 1 is not a whole number: "
         "\"3#start\""},
        {"0 0 0 1 0 0 3 / start\n0 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 2 is not a number: \"/\""},
        {"0 0 0 1 0 0 3\n0 0 0 1 0 0 3/ /\n",
         "Reading Input: line 2: frame count of control point 2 is not a whole number: \"3/\""},
        {"0 0 0 1 0 0 3 # start\n0 0 0 1 0 # 0 3\n",
         "Reading Input: line 2: control point 2 has only 5 of 7 numbers"},
        // The file ends inside a control point.
        {"0 0 0\n1 0 0 3\n0 0 0 \n 1 0 ",
         "Reading Input: line 3: control point 2 has only 5 of 7 numbers"},
        {"0 0 0 1 0 0 3\n0 0 0 \n 1 0 ",
         "Reading Input: line 2: control point 2 has only 5 of 7 numbers"},
        {"0 0 0 1 0 0 3\n5 0 0\x1a 1 0 0 3\n",
         "Reading Input: line 2: control point 2 has only 3 of 7 numbers"},
        {OneTooMany, TooMany.c_str()},
        {"0 0 0 1 0 0 40000\n",
         "Reading Input: line 1: frame count of control point 1 is outside -32768 to 32767: "
         "\"40000\""},
        {"0 0 0 1 0 0 -32769\n",
         "Reading Input: line 1: frame count of control point 1 is outside -32768 to 32767: "
         "\"-32769\""},
        // Digits beyond 16 bits, also where the generator would not see
        // them (the last point's count), and 2^64 + 3.
        {"0 0 0 1 0 0 -327680\n",
         "Reading Input: line 1: frame count of control point 1 is outside -32768 to 32767: "
         "\"-327680\""},
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0 -327680\n",
         "Reading Input: line 2: frame count of control point 2 is outside -32768 to 32767: "
         "\"-327680\""},
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0 18446744073709551619\n",
         "Reading Input: line 2: frame count of control point 2 is outside -32768 to 32767: "
         "\"18446744073709551619\""},
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0 -\n",
         "Reading Input: line 2: frame count of control point 2 is not a whole number: \"-\""},
        {"0 0 0 1 0 0 +\n1 0 0 0 0 0 3\n",
         "Reading Input: line 1: frame count of control point 1 is not a whole number: \"+\""},
        {"0 0 0 1 0 0 99999999999\n",
         "Reading Input: line 1: frame count of control point 1 is outside -32768 to 32767: "
         "\"99999999999\""},
        {"0 0 0 1 0 0 99999999999999999999999999\n",
         "Reading Input: line 1: frame count of control point 1 is outside -32768 to 32767: "
         "\"999999999999999999999999...\""},
        {"+nan 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a finite number: \"+nan\""},
        {"0 0 0 -inf 0 0 3\n",
         "Reading Input: line 1: tangent x of control point 1 is not a finite number: \"-inf\""},
        {"0 0 0 1 0 Infinity 3\n",
         "Reading Input: line 1: tangent z of control point 1 is not a finite number: "
         "\"Infinity\""},
        {"0 0 0 1 0 0 3\n0 0 0 1 0 +nAn(x_9) 3\n",
         "Reading Input: line 2: tangent z of control point 2 is not a finite number: "
         "\"+nAn(x_9)\""},
        {"INF 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a finite number: \"INF\""},
        // Words that only begin like one.
        {"info 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"info\""},
        {"0 nanometre 0 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is not a number: \"nanometre\""},
        {"infinit 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"infinit\""},
        {"nan( 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"nan(\""},
        {"nan(1 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"nan(1\""},
        {"nan(1.5) 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"nan(1.5)\""},
        {std::string("inf\0 0 0 1 0 0 3\n", 18),
         "Reading Input: line 1: position x of control point 1 is not a number: \"inf?\""},
        {"0 1e39 0 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is beyond the range of a float: "
         "\"1e39\""},
        // An exponent of more digits than an int holds: 2^32 + 1 must not wrap to 1.
        {"1e4294967297 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is beyond the range of a float: "
         "\"1e4294967297\""},
        {"0 -3.5e38 0 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is beyond the range of a float: "
         "\"-3.5e38\""},
        // Exactly halfway between the largest float and 2^128: rounds up, out.
        {"0 340282356779733661637539395458142568448 0 1 0 0 3\n",
         "Reading Input: line 1: position y of control point 1 is beyond the range of a float: "
         "\"340282356779733661637539...\""},
        {"1e 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1e\""},
        {". 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \".\""},
        {"+ 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"+\""},
        {"1e+ 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1e+\""},
        {"1.2.3 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"1.2.3\""},
        // One character over the longest number read, and far over.
        {"\n\n1." + std::string(MaxToken - 1, '0') + " 0 0 1 0 0 3\n",
         "Reading Input: line 3: a number is longer than 4095 characters"},
        {"1." + std::string(100000, '0') + " 0 0 1 0 0 3\n",
         "Reading Input: line 1: a number is longer than 4095 characters"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text.substr(0, 60)));
        Reset_Tables();
        InputIncludeTest = Is_Own_Include; // as tragora's driver sets it
        ASSERT_NO_FATAL_FAILURE(Input(c.Text));
        Read_Input();
        TearDown();
        EXPECT_STREQ(FailText, c.Message);
        EXPECT_EQ(CtrlCnt, 0); // a refused file gives no control points at all
    }
    // Without a test of its own the reader names no file an include.
    Reset_Tables();
    ASSERT_NO_FATAL_FAILURE(Input(std::string(HeaderLine) + "// Echoing 2 Control Points\n"));
    Read_Input();
    TearDown();
    EXPECT_STREQ(FailText, "Reading Input: no control points");
}

} // namespace

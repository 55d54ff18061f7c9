#include "input/reader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "stage_fixture.h"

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

// Layouts of two control points.  Those whose line breaks inside a control
// point (not before it) fall where control point 1 has them, comments
// anywhere, read as the same two records; the others are refused at the line
// that goes out of step, with the number of words it holds.
TEST_F(ReaderTest, LayoutsInStepReadAndOthersAreRefused)
{
    const char *const Reads = nullptr;
    const char *const OneLine = ", out of step with control point 1 (all 7 on one line); look "
                                "for a missing or an extra number";
    const char *const Split331 = ", out of step with control point 1 (lines of 3, 3 and 1 "
                                 "numbers); look for a missing or an extra number";
    struct Case {
        const char *Text;
        const char *Line;  // Reads, or the start of the message
        const char *Rest;  // the rest of the message
    } Cases[] = {
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n", Reads, ""},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14\n", Reads, ""},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14", Reads, ""},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n\n\n  \t\n", Reads, ""},
        {"1\t2\v3\f4 5 6 7\n8 9 10 11 12 13 14\n", Reads, ""},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n", Reads, ""},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n\x1a", Reads, ""},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\x1a garbage after the end", Reads, ""},
        {"1 2 3 4 5 6 7\r8 9 10 11 12 13 14\r", Reads, ""},
        {("\xef\xbb\xbf" "1 2 3 4 5 6 7\r\n8 9 10 11 12 13 14\r\n"), Reads, ""}, // UTF-8 BOM
        // A regular split, one number a line, and blank lines anywhere.
        {"1 2 3\n4 5 6\n7\n8 9 10\n11 12 13\n14\n", Reads, ""},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n", Reads, ""},
        {"\n\n1 2 3 4 5 6\n\n7\n\n\n8 9 10 11 12 13\n14", Reads, ""},
        {"1 2 3\n\n\n4 5 6 7\n8 9 10\n11 12 13 14\n", Reads, ""},
        // The next point may begin on the line where one ends.
        {"1 2 3\n4 5 6\n7 8 9 10\n11 12 13\n14\n", Reads, ""},
        // Comments: from '#' or "//" where a number could begin to the line
        // end (LF, CR LF or CR), on lines of their own or inside a point.
        {"# x y z  dx dy dz  frames\n1 2 3 4 5 6 7 # start\n8 9 10 11 12 13 14 // end\n", Reads,
         ""},
        {"// 2 points\r\n1 2 3 4 5 6 7 #\r\n8 9 10 11 12 13 14\t//\r\n", Reads, ""},
        {"1 2 3 4 5 6 7 # a lone CR ends a comment\r8 9 10 11 12 13 14\r", Reads, ""},
        {"1 2 3 # position\n4 5 6 # tangent\n7 # frames\n8 9 10 #\n11 12 13\n14 # end", Reads, ""},
        {"1 2 3\n# the tangent:\n4 5 6 7\n8 9 10\n// the tangent:\n11 12 13 14\n", Reads, ""},
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13 14 # 15 16 \x1a 17\n18 19", Reads, ""}, // Ctrl-Z ends all
        {"\xef\xbb\xbf# a comment right after the byte order mark\n"
         "1 2 3 4 5 6 7\n8 9 10 11 12 13 14\n",
         Reads, ""},
        // A line short of a number or holding one too many, in either
        // control point, in the middle of a split, or before the file ends.
        {"1 2 3 4 5 6 7\n8 9 10 11 12 13\n14\n", "Reading Input: line 2 holds 6 numbers", OneLine},
        {"1 2 3 4 5 6 7\r\n8 9 10 11 12 13\r\n14 15 16 17 18 19 20 21\r\n",
         "Reading Input: line 2 holds 6 numbers", OneLine},
        {"1 2 3 4 5 6 7 8\n9 10 11 12 13 14\n", "Reading Input: line 1 holds 8 numbers", OneLine},
        {"1 2 3 4 5 6 7 # a comment is no number\n8 9 10 11 12 13 14 15 # nor is this\n"
         "16 17 18 19 20 21 22\n",
         "Reading Input: line 2 holds 8 numbers", OneLine},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13\n14\n", "Reading Input: line 1 holds 13 numbers", OneLine},
        {"1 2 3 4 5 6 7\n8 9 10\n11 12", "Reading Input: line 2 holds 3 numbers", OneLine},
        {"1 2 3\n4 5 6\n7\n8 9 10 11 12 # and a comment\n13\n14\n",
         "Reading Input: line 4 holds 5 numbers", Split331},
        {"1 2 3\n4 5 6\n7\n8 9\n10 11 12\n13\n14\n", "Reading Input: line 4 holds 2 numbers",
         Split331},
        {"1 2 3\n4 5 6\n7\n8\n9 10 11 12 13 14\n", "Reading Input: line 4 holds 1 number",
         Split331},
        {"1 2 3 4 5 6\n7\n8 9 10 11 12 13 14\n", "Reading Input: line 3 holds 7 numbers",
         ", out of step with control point 1 (lines of 6 and 1 numbers); look for a missing or "
         "an extra number"},
        {"\n\n1\n2\n3\n4 5\n6 7 8 9\n10 11 12\n13\n14\n", "Reading Input: line 7 holds 4 numbers",
         ", out of step with control point 1 (lines of 1, 1, 1, 2 and 2 numbers); look for a "
         "missing or an extra number"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
        Reset_Tables();
        ASSERT_NO_FATAL_FAILURE(Input(c.Text));
        Read_Input();
        TearDown();
        if (c.Line != Reads) {
            EXPECT_STREQ(FailText, (std::string(c.Line) + c.Rest).c_str());
            EXPECT_EQ(CtrlCnt, 0);
            continue;
        }
        ASSERT_STREQ(FailText, "");
        ASSERT_EQ(CtrlCnt, 2);
        EXPECT_EQ(CPoints[0].Vpt.x, 1);
        EXPECT_EQ(CPoints[0].DVpt.z, 6);
        EXPECT_EQ(CPoints[0].Frames, 7);
        EXPECT_EQ(CPoints[1].Vpt.x, 8);
        EXPECT_EQ(CPoints[1].DVpt.z, 13);
        EXPECT_EQ(CPoints[1].Frames, 14);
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
    for (int File = 0; File < 300; File++) {
        std::string Text;
        std::vector<std::string> Words;
        for (int k = 0; k < MaxCtrl; k++) {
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
        ASSERT_EQ(CtrlCnt, MaxCtrl);
        for (int k = 0; k < MaxCtrl; k++) {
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
    std::string HundredAndOne;
    for (int k = 0; k <= MaxCtrl; k++)
        HundredAndOne += "0 0 0 1 0 0 3\n";
    struct Case {
        std::string Text;
        const char *Message;
    } Cases[] = {
        {"", "Reading Input: no control points"},
        {" \n\t\r\n\n", "Reading Input: no control points"},
        {"\x1a" "0 0 0 1 0 0 3\n", "Reading Input: no control points"},
        {"\xef\xbb\xbf", "Reading Input: no control points"},
        {"# only a comment\n// and another\n", "Reading Input: no control points"},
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
        // LayoutsInStepReadAndOthersAreRefused); UTF-16, with either byte order, cannot.
        {std::string("\xff\xfe" "0\0 \0", 6),
         "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        {std::string("\xfe\xff\0" "0\0 ", 6),
         "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        {"\xff\xfe", "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        // Without a byte order mark: a character and a zero byte, either way
        // round (or a blank, or the '#' of a comment).
        {std::string("0\0 \0" "0\0", 6),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\0" "0\0 ", 4),
         "Reading Input: the file is UTF-16 text without a byte order mark; save it as UTF-8 or "
         "ANSI text"},
        {std::string("\n\0#\0", 4),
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
        // A number missing in the middle is caught on its line, before it
        // shifts the ones after it (more in LayoutsInStepReadAndOthersAreRefused).
        {"0 0 0 1 0 0 3\n1 0 0 1 0 3\n2.5 0 0 1 0 0 3\n",
         "Reading Input: line 2 holds 6 numbers, out of step with control point 1 (all 7 on one "
         "line); look for a missing or an extra number"},
        // A control point split over lines as the first one is.
        {"0 0 0 1 0 0\n3\n1 0 0 1 0 0\n2.5\n",
         "Reading Input: line 4: frame count of control point 2 (which begins on line 3) is not "
         "a whole number: \"2.5\""},
        {"0 0\n0 1 0 0 3\n0 0\n0 0x1p3 0 3\n",
         "Reading Input: line 4: tangent x of control point 2 (which begins on line 3) is not a "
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
        // The file ends inside a control point laid out as the first.
        {"0 0 0\n1 0 0 3\n0 0 0 \n 1 0 ",
         "Reading Input: line 3: control point 2 has only 5 of 7 numbers"},
        {"0 0 0 1 0 0 3\n0 0 0 \n 1 0 ",
         "Reading Input: line 2 holds 3 numbers, out of step with control point 1 (all 7 on one "
         "line); look for a missing or an extra number"},
        {"0 0 0 1 0 0 3\n5 0 0\x1a 1 0 0 3\n",
         "Reading Input: line 2: control point 2 has only 3 of 7 numbers"},
        {HundredAndOne, "Reading Input: line 101: more than 100 control points"},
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
        ASSERT_NO_FATAL_FAILURE(Input(c.Text));
        Read_Input();
        TearDown();
        EXPECT_STREQ(FailText, c.Message);
        EXPECT_EQ(CtrlCnt, 0); // a refused file gives no control points at all
    }
}

} // namespace

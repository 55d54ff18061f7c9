// The recogniser of the include files: what a run may write over.
#include "output/writer.h"

#include "system/outfile.h"

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "support/writer_fixture.h"

namespace {

// The line that stands for the header of an include file written in place,
// until the header is written last (without its padding).
const char InPlaceMark[] = "#error \"tragora: being written, or cut off while written\"";

// What a run may write over: a file this tool could have written, whole or
// cut off anywhere, and nothing else.
class IncludeGrammarTest : public WriterTest {
protected:
    std::string Whole; // a whole include file of three frames

    void SetUp() override
    {
        WriterTest::SetUp();
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, 3), Ctrl({1, 0, 0}, {0, -2.5f, 0}, 9)});
        Start_Output();
        Write_Output(EndPointRecTyp(0, 0, 0), 0);
        Write_Output(EndPointRecTyp(0.625f, -1e20f, 0), 1);
        Write_Output(EndPointRecTyp(1, 0, -7), 2);
        End_Output();
        Whole = Written();
    }

    // Every prefix of Text that is not empty is an include file.
    void Expect_Every_Prefix(const std::string &Text)
    {
        for (size_t n = 1; n <= Text.size(); n++)
            ASSERT_TRUE(Is_Include(Text.data(), n))
                << "cut at " << n << ": " << testing::PrintToString(Text.substr(0, n));
    }

    // Every prefix of Text, a file written in place whose header is still
    // to come, that holds the whole mark is an include file the output may
    // replace (as Is_Own_File asks), and none that holds a part of it.
    void Expect_Every_Marked_Prefix(const std::string &Text)
    {
        for (size_t n = 1; n <= Text.size(); n++)
            ASSERT_EQ(Is_Own_File(Is_Own_Include, Text.data(), n), n >= sizeof InPlaceMark - 1)
                << "cut at " << n << ": " << testing::PrintToString(Text.substr(0, n));
    }

    // Whole as the writer writes it with --motion and --even-speed: the
    // options' comment lines, and the motion lines in each case.
    std::string With_Options()
    {
        MotionOption = true;
        EvenSpeedOption = true;
        for (int k = 0; k < 3; k++) {
            VVel[k] = EndPointRecTyp(0.5f, -1, 0);
            VDir[k] = EndPointRecTyp(0.447214f, -0.894427f, 0);
            VDist[k] = 1.118034f * k;
        }
        Start_Output();
        Write_Output(EndPointRecTyp(0, 0, 0), 0);
        Write_Output(EndPointRecTyp(0.625f, -1e20f, 0), 1);
        Write_Output(EndPointRecTyp(1, 0, -7), 2);
        End_Output();
        MotionOption = false;
        EvenSpeedOption = false;
        return Written().substr(Whole.size()); // written after Whole

    }

    // Is_Include and the model give the same for Text, changed as Why says
    // at byte At.
    static bool Agree(const std::string &Text, const char *Why, size_t At)
    {
        bool Quick = Is_Include(Text.data(), Text.size());
        int Model = Model_Verdict(Text);
        bool Steps = Model < 0 ? Quick : Model == 1; // cut inside a line of numbers: not told
        EXPECT_EQ(Quick, Steps) << Why << " at byte " << At << ": "
                                << testing::PrintToString(Text.substr(At < 60 ? 0 : At - 60, 160));
        return Quick == Steps;
    }

    // The recogniser agrees with the model on Long and on Long with CR LF
    // line ends, each byte of the given cases (-1: the echo, -2: the
    // closing lines) changed, left out, doubled or a zero put before it,
    // and takes each cut off at every byte.  The file is cut at the end of
    // a line After cases after the case, so that a change near its end is
    // not read as the file's end.
    void Expect_Changes_Agree(const std::string &Long, std::initializer_list<int> Frames, int After)
    {
        // What a byte may become: digits, a letter, the bytes of the
        // grammar, line ends, a byte beyond ASCII, and the neighbours of '0'
        // and '9' that a range test could let through.
        const char Bytes[] = {'0', '1', '9', 'O', '.', '-', '+', ',', ' ', '\r', '\n', '/', ':', '<', '>', ';',
                              '\x80', '\xB0', '\xFF'};
        for (const std::string &Text : {Long, Crlf(Long)}) {
            ASSERT_TRUE(Is_Include(Text.data(), Text.size()));
            for (int Frame : Frames) {
                std::string Head = "    #case (" + std::to_string(Frame) + ")";
                size_t Start = Frame == -1 ? Text.find("// Echoing")
                               : Frame == -2 ? Text.find("    #else")
                                             : Text.find(Head);
                size_t End = Frame == -2 ? Text.size() - 4 : Text.find("    #case (", Start + 1);
                ASSERT_NE(Start, std::string::npos);
                if (End == std::string::npos)
                    End = Text.find("    #else");
                size_t CutAt = Text.find('\n', End + static_cast<size_t>(After) * (End - Start));
                std::string Cut = Text.substr(0, CutAt == std::string::npos ? Text.size() : CutAt + 1);
                bool Ok = true;
                for (size_t At = Start; At < End + 4 && Ok; At++) {
                    for (char b : Bytes) {
                        std::string Changed = Cut;
                        if (Changed[At] == b)
                            continue;
                        Changed[At] = b;
                        Ok = Ok && Agree(Changed, "a byte changed", At);
                    }
                    std::string Less = Cut, More = Cut, Digit = Cut;
                    Less.erase(At, 1);
                    More.insert(At, 1, Cut[At]);
                    Digit.insert(At, 1, '0');
                    Ok = Ok && Agree(Less, "a byte left out", At) && Agree(More, "a byte doubled", At) &&
                         Agree(Digit, "a zero put in", At);
                }
                for (size_t n = Start; n < End + 200 && n <= Cut.size() && Ok; n++) {
                    // The bytes after the cut are there, as in a longer
                    // buffer, but not the file's.
                    bool Quick = Is_Include(Cut.data(), n);
                    EXPECT_TRUE(Quick) << "cut at " << n;
                    Ok = Quick;
                }
            }
        }
    }

    // Whole with the motion lines in each case, as --motion writes them.
    std::string With_Motion(const std::string &Text)
    {
        std::string Out, Line;
        for (size_t At = 0; At < Text.size();) {
            size_t End = Text.find('\n', At);
            Line = Text.substr(At, End + 1 - At);
            At = End + 1;
            if (Line == "        #break;\n")
                Out += "        #declare HERMITE_VEL = <0.500000,-1.000000,0.000000>;\n"
                       "        #declare HERMITE_DIR = <0.447214,-0.894427,0.000000>;\n"
                       "        #declare HERMITE_DIST = 1.118034;\n";
            Out += Line;
        }
        return Out;
    }
};

TEST_F(IncludeGrammarTest, WhatTheWriterWritesWholeOrCutOff)
{
    std::string Failed = Failed_Include("Reading Input: line 3: \"a\\b\" is\tno \x1b[31mnumber");
    EXPECT_EQ(Failed, std::string(HeaderLine) +
                          "#error \"tragora: Reading Input: line 3: \\\"a\\\\b\\\" is\\\\x09no "
                          "\\\\x1B[31mnumber\"\n");
    std::string Mark = InPlaceMark;
    Mark += std::string(HeaderLine.size() - Mark.size() - 1, ' ') + "\n";
    ASSERT_EQ(Mark.size(), HeaderLine.size());
    for (const std::string &Text :
         {Mark + Whole.substr(Mark.size()), Mark + Failed.substr(Mark.size()),
          Crlf(Mark + Whole.substr(Mark.size()))}) {
        SCOPED_TRACE(testing::PrintToString(Text.substr(0, 120)));
        Expect_Every_Marked_Prefix(Text);
    }
    std::string Motion = With_Motion(Whole);
    std::string Options = With_Options();
    ASSERT_NE(Options.find(MotionLine), std::string::npos);
    ASSERT_NE(Options.find(EvenSpeedLine), std::string::npos);
    std::string OnlyEven = Edit(Whole, "\n\n#switch", "\n" + std::string(EvenSpeedLine) + "\n#switch");
    for (const std::string &Text :
         {Whole, Crlf(Whole), Failed, Crlf(Failed), Motion, Crlf(Motion), Options, Crlf(Options),
          OnlyEven, Failed_Include("Writing Output: No space left on device")}) {
        SCOPED_TRACE(testing::PrintToString(Text.substr(0, 120)));
        Expect_Every_Prefix(Text);
    }
}

TEST_F(IncludeGrammarTest, AnyDifferenceIsRefused)
{
    std::string Failed = Failed_Include("Reading Input: no control points");
    std::string Motion = With_Motion(Whole);
    std::string CasesPastTable;
    for (int k = 0; k <= MaxPoints; k++)
        CasesPastTable += "    #case (" + std::to_string(k) +
                          ")\n        #declare HERMITE_VEC = <0.000000,0.000000,0.000000>;\n"
                          "        #break;\n";
    std::string FramesPastTable = Whole.substr(0, Whole.find("    #case (0)")) + CasesPastTable +
                                  Whole.substr(Whole.find("    #else"));
    std::string Mark = std::string(InPlaceMark) + "\n";
    const char *Case1 = "    #case (1)\n";
    size_t Second = Whole.find(Case1);
    struct Case {
        const char *Why;
        std::string Text;
    } Cases[] = {
        // Files that look like one at the start.
        {"control points after a comment line",
         "// path\n#switch(HERMITE_FRAME)\n0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n"},
        {"scene cuts switched by hand", "// cuts\n\n#switch(HERMITE_FRAME)\n    #case (0)\n"
                                        "        #declare Cut = 1;\n        #break;\n"},
        {"a note", "// Tragora notes for the next shot\n// camera moves left\n"},
        {"an older header",
         "// Tragora 1.1 - HERMITE_X,Y,Z\n// Echoing 2 Control Points\n#switch(HERMITE_FRAME)\n"},
        {"no header", Whole.substr(Whole.find("#switch"))},
        {"a byte order mark", "\xef\xbb\xbf" + Whole},
        {"blank before the header", " " + Whole},
        // Hand edits in the middle.
        {"a digit changed to a letter", Edit(Whole, "0.625000", "0.6250O0")},
        {"a line added between the cases", Edit(Whole, Case1, "// moved\n" + std::string(Case1))},
        {"a blank at a line end", Edit(Whole, "#break;\n", "#break; \n")},
        {"a tab for the indent", Edit(Whole, "    #else", "\t#else")},
        {"a case left out", Edit(Whole, Case1, "    #case (3)\n")},
        {"cases out of order", Edit(Whole, "    #case (0)", "    #case (1)")},
        {"a vector of two", Edit(Whole, "<1.000000,0.000000,-7.000000>", "<1.000000,0.000000>")},
        {"seven decimals", Edit(Whole, "0.625000", "0.6250000")},
        {"five decimals", Edit(Whole, "0.625000", "0.62500")},
        {"a leading zero", Edit(Whole, "0.625000", "00.625000")},
        {"a minus zero", Edit(Whole, "<0.000000,0.000000,0.000000>", "<-0.000000,0.000000,0.000000>")},
        {"a plus sign", Edit(Whole, "0.625000", "+0.625000")},
        {"an echo line more than counted", Edit(Whole, "Echoing 2", "Echoing 1")},
        {"an echo line fewer than counted", Edit(Whole, "Echoing 2", "Echoing 3")},
        {"no control points", Edit(Whole, "Echoing 2", "Echoing 0")},
        {"a frame count beyond 16 bits", Edit(Whole, "   9\n", "   32768\n")},
        {"a minus zero frame count", Edit(Whole, "   9\n", "   -0\n")},
        {"a frame count left out", Edit(Whole, "   9\n", "   \n")},
        {"no empty line before the switch", Edit(Whole, "\n\n#switch", "\n#switch")},
        {"one frame more than the table holds", FramesPastTable},
        {"another error message", Edit(Whole, "Invalid Hermite Frame", "No such frame")},
        {"a line appended", Whole + "#declare Extra = 1;\n"},
        {"an empty line appended", Whole + "\n"},
        {"one line end CR LF, the others LF", Edit(Whole, "Points\n", "Points\r\n")},
        {"a CR LF file with one LF", Edit(Crlf(Whole), "#break;\r\n", "#break;\n")},
        {"a lone CR", Edit(Whole, "Points\n", "Points\r")},
        // Motion lines as --motion writes them, and nothing else.
        {"a motion line named as another",
         Edit(Motion, "        #declare HERMITE_VEL", "        #declare HERMITE_VEC")},
        {"motion lines in the first case only", With_Motion(Whole.substr(0, Second)) + Whole.substr(Second)},
        {"motion lines from the second case on", Whole.substr(0, Second) + With_Motion(Whole.substr(Second))},
        {"a motion line left out", Edit(Motion, "        #declare HERMITE_DIR = <0.447214,-0.894427,0.000000>;\n", "")},
        {"a distance as a vector", Edit(Motion, "HERMITE_DIST = 1.118034;", "HERMITE_DIST = <1.118034>;")},
        {"the options' lines in the other order",
         Edit(Whole, "\n\n#switch",
              "\n" + std::string(EvenSpeedLine) + MotionLine + "\n#switch")},
        {"an option's line twice",
         Edit(Whole, "\n\n#switch", "\n" + std::string(MotionLine) + MotionLine + "\n#switch")},
        // The failed run's include.
        {"a line after the message", Failed + "#declare HERMITE_VEC = <0,0,0>;\n"},
        {"a raw control character in the message", Edit(Failed, "no control", "no\tcontrol")},
        {"an unknown escape", Edit(Failed, "no control", "no\\n control")},
        {"an unclosed message", Edit(Failed, "points\"\n", "points\n")},
        {"another program's #error", Edit(Failed, "tragora: ", "povray: ")},
        // The mark of a file written in place, only at the header's length,
        // and only in the place of the header.
        {"the mark unpadded", Mark + Whole.substr(Whole.find("// Echoing"))},
        {"the mark padded too far",
         std::string(InPlaceMark) + std::string(HeaderLine.size() + 1 - sizeof InPlaceMark, ' ') +
             Whole.substr(Whole.find("\n"))},
        {"the mark inside the file", Edit(Whole, "    #else\n", Mark)},
        {"the mark before the header", Mark + Whole},
        {"empty", ""},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_FALSE(Is_Include(c.Text.data(), c.Text.size()))
            << testing::PrintToString(c.Text.substr(0, 200));
        EXPECT_FALSE(Is_Own_File(Is_Own_Include, c.Text.data(), c.Text.size()))
            << testing::PrintToString(c.Text.substr(0, 200));
    }
}

// The edits that make a file another program's, each where the recogniser
// could let it through, beside the nearest one the writer could write.
TEST_F(IncludeGrammarTest, TheLimitsOfEachValue)
{
    const std::string Digits39 = "340282346638528859811704183484516925440";
    ASSERT_EQ(Digits39.size(), static_cast<size_t>(MaxWholeDigits));
    std::string Failed = Failed_Include("Reading Input: no control points");
    std::string Long; // frames 0 to 29
    Points({Ctrl({0, 0, 0}, {1, 0, 0}, 3), Ctrl({1, 0, 0}, {0, -2.5f, 0}, 9)});
    Start_Output();
    for (int k = 0; k < 30; k++)
        Write_Output(EndPointRecTyp(0.5f * static_cast<float>(k), -1.25f, 0), static_cast<int16_t>(k));
    End_Output();
    Long = Written().substr(Whole.size());
    std::string NoPoints = Whole.substr(0, Whole.find("// Echoing")) + "// Echoing 0 Control Points\n\n" +
                           Whole.substr(Whole.find("#switch"));
    std::string AllFrames = Whole.substr(0, Whole.find("    #case (0)")); // MaxPoints cases
    for (int k = 0; k < MaxPoints; k++)
        AllFrames += "    #case (" + std::to_string(k) +
                     ")\n        #declare HERMITE_VEC = <0.000000,-1.500000,12.000000>;\n        #break;\n";
    std::string Closing = Whole.substr(Whole.find("    #else"));
    struct Case {
        const char *Why;
        std::string Text;
        bool Accepted;
    } Cases[] = {
        {"a whole part of the largest float's 39 digits", Edit(Whole, "<1.000000,", "<" + Digits39 + ".000000,"), true},
        {"a whole part of 40 digits", Edit(Whole, "<1.000000,", "<" + Digits39 + "1.000000,"), false},
        {"a whole part of 40 digits in the echo", Edit(Whole, "// 1.000000 ", "// 1" + Digits39 + ".000000 "), false},
        {"a whole part of 40 digits, negative", Edit(Whole, "<1.000000,", "<-" + Digits39 + "1.000000,"), false},
        {"a DEL in the message", Edit(Failed, "no control", "no\x7f" "control"), false},
        {"a unit separator in the message", Edit(Failed, "no control", "no\x1f" "control"), false},
        {"a byte beyond ASCII in the message", Edit(Failed, "no control", "no\xc3\xa9 control"), true},
        {"a bracket for the frame's parenthesis", Edit(Whole, "    #case (0)", "    #case )0)"), false},
        {"a colon for a frame's digit", Edit(Long, "    #case (19)", "    #case (1:)"), false},
        {"a slash for a frame's digit", Edit(Long, "    #case (20)", "    #case (/0)"), false},
        {"a colon for a decimal", Edit(Whole, "0.625000", "0.62500:"), false},
        {"a slash for a whole digit", Edit(Whole, "<1.000000,", "</.000000,"), false},
        {"a minus zero first", Edit(Whole, "<0.000000,0.000000,0.000000>", "<-0.000000,0.000000,0.000000>"), false},
        {"a minus zero last", Edit(Whole, "0.000000,0.000000>", "0.000000,-0.000000>"), false},
        {"a minus zero in the echo", Edit(Whole, "// 0.000000 ", "// -0.000000 "), false},
        {"a negative below a millionth's half", Edit(Whole, "0.000000,0.000000>", "0.000000,-0.000001>"), true},
        {"a frame number cut short at frame 13", Edit(Long, "    #case (13)", "    #case (2))"), false},
        {"frame 13 as 1", Edit(Long, "    #case (13)", "    #case (1)"), false},
        {"a negative with a leading zero", Edit(Whole, "<1.000000,0.000000,-7.000000>", "<1.000000,0.000000,-07.000000>"), false},
        {"a negative below 1", Edit(Whole, "<1.000000,0.000000,-7.000000>", "<1.000000,0.000000,-0.700000>"), true},
        {"a count of 0 control points", NoPoints, false},
        {"every frame a path may have", AllFrames + Closing, true},
        {"a case more than a path may have",
         AllFrames + "    #case (" + std::to_string(MaxPoints) + ")\n" + Closing, false},
        {"the start of a case more", AllFrames + "    #cas", false},
        {"the start of the closing lines", AllFrames + "    #", true},
        {"a count of MaxCtrl + 1 control points", Edit(Whole, "Echoing 2", "Echoing " + std::to_string(MaxCtrl + 1)), false},
        {"a frame count of -32769", Edit(Whole, "   9\n", "   -32769\n"), false},
        {"a frame count of -32768", Edit(Whole, "   9\n", "   -32768\n"), true},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        for (const std::string &Text : {c.Text, Crlf(c.Text)}) {
            EXPECT_EQ(Is_Include(Text.data(), Text.size()), c.Accepted)
                << testing::PrintToString(Text.substr(0, 300));
            EXPECT_EQ(Model_Accepts(Text), c.Accepted);
        }
    }
}

// The lines of --orient, alone and after the motion's: every start of such
// a file is taken, and an edit of them is not.
TEST_F(IncludeGrammarTest, OrientLinesWholeOrCutAndTheirEdits)
{
    auto Written_With = [this](bool Motion) {
        size_t Before = Written().size();
        MotionOption = Motion;
        OrientOption = true;
        for (int k = 0; k < 12; k++) {
            VVel[k] = EndPointRecTyp(0.5f, -1, 0);
            VDir[k] = EndPointRecTyp(0.6f, -0.8f, 0);
            VDist[k] = 1.25f * static_cast<float>(k);
            VUp[k] = EndPointRecTyp(0, 0, 1);
            VRight[k] = EndPointRecTyp(-0.8f, -0.6f, -0.0f);
        }
        Start_Output();
        for (int k = 0; k < 12; k++)
            Write_Output(EndPointRecTyp(0.25f * static_cast<float>(k), -1, 0), static_cast<int16_t>(k));
        End_Output();
        MotionOption = OrientOption = false;
        return Written().substr(Before);
    };
    const std::string Orient = Written_With(false), Both = Written_With(true);
    ASSERT_NE(Orient.find(OrientLine), std::string::npos);
    const std::string DirLine = "        #declare HERMITE_DIR = <0.600000,-0.800000,0.000000>;\n";
    for (const std::string &Text : {Orient, Both}) { // the direction once in each case
        size_t n = 0;
        for (size_t At = Text.find(DirLine); At != std::string::npos; At = Text.find(DirLine, At + 1))
            n++;
        EXPECT_EQ(n, 12u);
    }
    for (const std::string &Text : {Orient, Crlf(Orient), Both, Crlf(Both)}) {
        SCOPED_TRACE(testing::PrintToString(Text.substr(0, 120)));
        Expect_Every_Prefix(Text);
        EXPECT_TRUE(Model_Accepts(Text));
    }
    const std::string Turn = "        #declare HERMITE_TURN = transform { matrix <";
    struct Case {
        const char *Why;
        std::string Text;
    } Cases[] = {
        {"the direction twice", Edit(Both, "        #declare HERMITE_UP", DirLine + "        #declare HERMITE_UP")},
        {"no direction without the motion", Edit(Orient, DirLine, "")},
        {"a semicolon after the matrix", Edit(Orient, "0,0,0> }\n", "0,0,0> };\n")},
        {"no blank between the matrix's vectors", Edit(Orient, "0.000000, 0.000000", "0.000000,0.000000")},
        {"the matrix's last row other", Edit(Orient, ", 0,0,0> }", ", 0,0,1> }")},
        {"up and right swapped", Edit(Orient, "        #declare HERMITE_UP", "        #declare HERMITE_RIGHT")},
        {"the matrix a comment in the second case",
         Orient.substr(0, Orient.find("    #case (1)")) +
             Edit(Orient.substr(Orient.find("    #case (1)")), Turn, "// ")},
        {"a minus zero in the matrix", Edit(Orient, Turn + "-0.800000", Turn + "-0.000000")},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_FALSE(Is_Include(c.Text.data(), c.Text.size()));
        EXPECT_FALSE(Model_Accepts(c.Text));
    }
}

// A long include file: what the recogniser accepts and refuses, beside
// numbers of 1000 and more and below 2^-9, and at the end of the bytes.
TEST_F(IncludeGrammarTest, LongFilesReadAsShortOnes)
{
    const float Values[] = {0, -0.0f, 1.25f, -7.5f, 999.999f, 1000, -123456.7f, 0.0004f, -3e-7f, 1e20f};
    Points({Ctrl({0, 0, 0}, {1, 0, 0}, 3), Ctrl({1, 0, 0}, {0, -2.5f, 0}, 9)});
    Start_Output();
    for (int k = 0; k < 300; k++)
        Write_Output(EndPointRecTyp(Values[k % 10], Values[(k / 10) % 10], 0.001f * k - 0.1f),
                     static_cast<int16_t>(k));
    End_Output();
    std::string Long = Written().substr(Whole.size()); // written after Whole
    const std::string Case = "    #case (120)\n        #declare HERMITE_VEC = <"; // <0,1.25,0.02>
    size_t At = Long.find(Case);
    ASSERT_NE(At, std::string::npos);
    std::string Vec = Long.substr(At + Case.size(), Long.find('>', At) - At - Case.size());
    for (const std::string &Text : {Long, Crlf(Long)}) {
        EXPECT_TRUE(Is_Include(Text.data(), Text.size()));
        for (size_t n = Text.size() - 400; n < Text.size(); n++) // cut among the last cases
            ASSERT_TRUE(Is_Include(Text.data(), n)) << "cut at " << n;
    }
    struct Edit_Case {
        const char *Why;
        std::string From, To;
    } Edits[] = {
        {"a leading zero", Case + "0", Case + "00"},
        {"a plus sign", Case, Case + "+"},
        {"a seventh decimal", Vec + ">", Vec + "1>"},
        {"five decimals", Vec + ">", Vec.substr(0, Vec.size() - 1) + ">"},
        {"a blank after a comma", Case + "0.000000,", Case + "0.000000, "},
        {"a minus sign on zero", Case + "0.000000", Case + "-0.000000"},
        {"a letter for a digit", Case + "0.000", Case + "0.0O0"},
        {"a letter for the last digit", Case + "0.000000,", Case + "0.00000O,"},
        {"a byte beyond ASCII for a digit", Case + "0.000000,", Case + "0.0\xE0" "0000,"},
        {"the frames out of order", "    #case (120)\n", "    #case (121)\n"},
        {"a frame left out", Long.substr(At, Long.find("    #case (121)") - At), ""},
        {"a line end missing", Vec + ">;\n", Vec + ">;"},
        {"a break misspelt", "#break;\n    #case (121)", "#brake;\n    #case (121)"},
    };
    for (const Edit_Case &e : Edits) {
        SCOPED_TRACE(e.Why);
        std::string Edited = Edit(Long, e.From, e.To);
        EXPECT_FALSE(Is_Include(Edited.data(), Edited.size()));
        std::string Windows = Crlf(Edited);
        EXPECT_FALSE(Is_Include(Windows.data(), Windows.size()));
    }
    std::string Mixed = Crlf(Long); // one LF line end among CR LF ones
    Mixed = Edit(Mixed, "    #case (120)\r\n", "    #case (120)\n");
    EXPECT_FALSE(Is_Include(Mixed.data(), Mixed.size()));
}

// The recogniser against the model, byte by byte: every case of a long file
// whose bytes are changed, left out, doubled or cut off is accepted or
// refused as the model says.  The cases hold numbers of one, two and three
// whole digits, with a sign, "-0." numbers, frame numbers of one to three
// digits and their carries, 1000 and more, below 2^-9.
TEST_F(IncludeGrammarTest, EveryByteOfALongFileAsTheModel)
{
    const float Values[] = {0, 1.25f, -7.5f, 12.5f, -123.25f, 999.999f, -0.5f, 1000, 0.0004f, 7};
    Points({Ctrl({0, -0.5f, 12.25f}, {-123.5f, 999.999f, 1000}, 3),
            Ctrl({1, 0.0004f, -7}, {0, -2.5f, 0}, -32768), Ctrl({1, 0, 0}, {0, 0, 0}, 32767)});
    Start_Output();
    for (int k = 0; k < 230; k++) // each form for a few cases, across the carries of the frame number
        Write_Output(EndPointRecTyp(Values[(k / 7) % 10], -Values[(k / 9) % 7],
                                    0.01f * static_cast<float>(k) - 0.255f),
                     static_cast<int16_t>(k));
    End_Output();
    const std::string Long = Written().substr(Whole.size()); // written after Whole
    // Cases of every form, where the frame number gains a digit or carries,
    // where the form changes and where it is the case before's (frames 56
    // to 71 have one form: ten at a time from 60), with room for ten at a
    // time after each.
    Expect_Changes_Agree(Long, {-1, 0, 2, 5, 9, 10, 11, 19, 20, 25, 29, 30, 45, 60, 63, 69, 99, 100,
                                101, 199, 200, 229, -2}, 12);
    // Every case's frame number with a digit changed to each other digit.
    for (size_t Start = Long.find("    #case ("); Start != std::string::npos;
         Start = Long.find("    #case (", Start + 1)) {
        std::string Cut = Long.substr(0, Start + 1400); // room for ten cases after it
        bool Ok = true;
        for (size_t At = Start + sizeof "    #case (" - 1; Cut[At] != ')' && Ok; At++)
            for (char d = '0'; d <= '9' && Ok; d++) {
                std::string Changed = Cut;
                if (Changed[At] == d)
                    continue;
                Changed[At] = d;
                Ok = Agree(Changed, "a frame number's digit changed", At);
            }
    }
    // Edits of whole numbers and lines, in cases of each form: all refused
    // but a longer whole part, which the steps take.
    struct Edit_Case {
        const char *Why;
        std::string From, To;
        bool Accepted;
    } Edits[] = {
        {"a minus zero", "<0.000000,", "<-0.000000,", false},
        {"a minus zero last", "-0.255000>", "-0.000000>", false},
        {"a minus zero in a case of the form before", ",-0.005000>", ",-0.000000>", false},
        {"a leading zero", "<1.250000,", "<01.250000,", false},
        {"a leading zero of two digits", "<12.500000,", "<012.500000,", false},
        {"a leading zero on a negative", ",-1.250000,", ",-01.250000,", false},
        {"a whole part of four digits", "<999.999023,", "<1999.999023,", true},
        {"five decimals", "<1.250000,", "<1.25000,", false},
        {"seven decimals", "<1.250000,", "<1.2500000,", false},
        {"a point for a digit", "<12.500000,", "<12..00000,", false},
        {"a wrong frame number", "    #case (57)", "    #case (58)", false},
        {"a frame number with a leading zero", "    #case (5)", "    #case (05)", false},
        {"a frame number of two digits early", "    #case (9)", "    #case (90)", false},
        {"a sign on a frame number", "    #case (12)", "    #case (-12)", false},
        {"a case twice", "    #case (33)", "    #case (32)", false},
        {"a tens digit not carried", "    #case (20)", "    #case (10)", false},
        {"a tens digit not carried again", "    #case (30)", "    #case (20)", false},
        {"a hundreds digit not carried", "    #case (100)", "    #case (000)", false},
        {"a hundreds digit not carried again", "    #case (200)", "    #case (100)", false},
        {"a tens digit not carried to 0", "    #case (200)", "    #case (290)", false},
    };
    for (const Edit_Case &e : Edits) {
        for (const std::string &Text : {Long, Crlf(Long)}) {
            SCOPED_TRACE(e.Why);
            std::string Edited = Edit(Text, e.From, e.To);
            EXPECT_EQ(Is_Include(Edited.data(), Edited.size()), e.Accepted);
            EXPECT_EQ(Model_Accepts(Edited), e.Accepted);
        }
    }
    // Line ends: one CR LF among LF ones and one LF among CR LF ones, at each
    // line end of a case.
    for (const std::string &Text : {Long, Crlf(Long)}) {
        bool Windows = Text.find('\r') != std::string::npos;
        size_t Start = Text.find("    #case (104)");
        for (size_t At = Text.find('\n', Start); At < Start + 120; At = Text.find('\n', At + 1)) {
            std::string Mixed = Text;
            if (Windows)
                Mixed.erase(At - 1, 1);
            else
                Mixed.insert(At, 1, '\r');
            EXPECT_FALSE(Is_Include(Mixed.data(), Mixed.size())) << At;
            EXPECT_FALSE(Model_Accepts(Mixed)) << At;
        }
        // A whole case with the other line ends.
        size_t End = Text.find("    #case (105)");
        std::string Case = Text.substr(Start, End - Start), Other;
        for (char c : Case)
            if (c != '\r')
                Other += Windows ? std::string(1, c) : c == '\n' ? std::string("\r\n") : std::string(1, c);
        std::string Mixed = Text.substr(0, Start) + Other + Text.substr(End);
        EXPECT_FALSE(Is_Include(Mixed.data(), Mixed.size()));
        EXPECT_FALSE(Model_Accepts(Mixed));
    }
}

// The same with the motion lines of --motion in every case, and numbers of
// other sizes among them (a distance of 1000 and more, a velocity below
// 2^-9).
TEST_F(IncludeGrammarTest, EveryByteOfMotionLinesAsTheModel)
{
    Points({Ctrl({0, -0.5f, 12.25f}, {-123.5f, 999.999f, 1000}, 3), Ctrl({1, 0.0004f, -7}, {0, -2.5f, 0}, 9)});
    MotionOption = true;
    for (int k = 0; k < 45; k++) {
        float t = 0.03f * static_cast<float>(k);
        VVel[k] = EndPointRecTyp(t - 0.555f, k == 27 ? 1e-4f : -1.5f, 12.5f * t);
        VDir[k] = EndPointRecTyp(-0.6f, 0.8f * t, t - 1);
        VDist[k] = k < 40 ? 0.5f * static_cast<float>(k) : 990 + static_cast<float>(k);
    }
    Start_Output();
    for (int k = 0; k < 45; k++)
        Write_Output(EndPointRecTyp(0.25f * static_cast<float>(k), -1, 0), static_cast<int16_t>(k));
    End_Output();
    MotionOption = false;
    const std::string Long = Written().substr(Whole.size()); // written after Whole
    ASSERT_NE(Long.find(MotionLine), std::string::npos);
    Expect_Changes_Agree(Long, {-1, 0, 9, 10, 18, 27, 39, 40, 44, -2}, 2);
    // The motion lines of every case but case Keep left out (-1: all), or
    // of case Keep alone.
    auto Motion_In = [&Long](int Keep, bool Only) {
        std::string Out;
        int Frame = -1;
        for (size_t At = 0; At < Long.size();) {
            size_t End = Long.find('\n', At) + 1;
            std::string Line = Long.substr(At, End - At);
            At = End;
            if (Line.compare(0, 11, "    #case (") == 0)
                Frame = std::stoi(Line.substr(11));
            bool MotionLine = Line.compare(0, 27, "        #declare HERMITE_VE") == 0 && Line[27] != 'C';
            MotionLine = MotionLine || Line.compare(0, 28, "        #declare HERMITE_DIR") == 0 ||
                         Line.compare(0, 29, "        #declare HERMITE_DIST") == 0;
            if (!MotionLine || (Frame == Keep) == Only)
                Out += Line;
        }
        return Out;
    };
    std::string Plain = Motion_In(-1, true), One = Motion_In(20, true), AllBut = Motion_In(20, false);
    EXPECT_TRUE(Is_Include(Plain.data(), Plain.size()));
    ASSERT_NE(One, Plain);
    for (const std::string &Text : {One, AllBut, Crlf(One), Crlf(AllBut)}) {
        EXPECT_FALSE(Is_Include(Text.data(), Text.size()));
        EXPECT_FALSE(Model_Accepts(Text));
    }
}

} // namespace

// Runs of the built tragora binary, by what it is given: whole files, the
// options, help and version, the exit status, refused inputs, and the
// names given, what they lead to and how messages show them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../src/core/records.h"
#include "support/cli_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Whole files, byte for byte, with a silent run and status 1.
TEST_F(CliTest, WholeFiles)
{
    // Control points and the include file they must give; the DOS file holds
    // the three points of three_points.txt.
    struct Case {
        const char *Points, *Include;
    } Cases[] = {
        {"two_points.txt", "two_points.inc"},     {"three_points.txt", "three_points.inc"},
        {"dos_ctrlz.txt", "three_points.inc"},    {"last_108.txt", "last_108.inc"},
        {"tiny_negative.txt", "tiny_negative.inc"},
        // Found by tests/model/find_precision_cases.py: each changes when the
        // path is computed in double, or in IEEE quad, instead of extended.
        {"precision_double_1.txt", "precision_double_1.inc"},
        {"precision_double_2.txt", "precision_double_2.inc"},
        {"precision_double_3.txt", "precision_double_3.inc"},
        {"precision_quad_1.txt", "precision_quad_1.inc"},
        {"precision_quad_2.txt", "precision_quad_2.inc"},
        {"precision_quad_3.txt", "precision_quad_3.inc"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Points);
        std::string Expected = Fixture(c.Include);
        Spit(At("path.txt"), Fixture(c.Points));
        Outcome r = Tragora("path.txt path.inc");
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(Slurp(At("path.inc")), Expected);
    }
}

// The full control-point table, and a path of exactly the full position table.
TEST_F(CliTest, LargestInput)
{
    Spit(At("path.txt"), Fixture("limits_1000.txt"));
    Outcome r = Tragora("path.txt path.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    std::string Inc = Slurp(At("path.inc"));
    EXPECT_NE(Inc.find("// Echoing 100 Control Points\n"), std::string::npos);
    EXPECT_NE(Inc.find("    #case (999)\n"), std::string::npos);
    EXPECT_EQ(Inc.find("    #case (1000)\n"), std::string::npos);
}

// The longest path: as many frames as the table holds, in segments of 32
// frames, with numbers near a float's largest magnitude, so that with the
// options the include file is as long as one gets for its control points
// (about 17 MB; the full table of control points, which the reader's and
// the generator's tests take, would add 9 MB of echo lines and minutes
// under an emulator).  It is written within the memory bound, a rerun over
// it is accepted, and a hand edit at its very end is still seen: the whole
// file is read before it is written over, not only its start.
TEST_F(CliTest, LongestPath)
{
    std::string Points;
    const int Segments = (MaxPoints + 31) / 32; // the last one a frame short
    for (int k = 0; k <= Segments; k++) {
        int Frames = k < Segments - 1 ? 32 : k == Segments - 1 ? MaxPoints - 32 * k : 0;
        Points += k % 2 != 0 ? "-3.29999e37 -3.30001e37 -3.29999e37 3.1e32 -3.1e32 3.1e32 "
                             : "-3.30001e37 -3.29999e37 -3.30001e37 -3.1e32 -3.1e32 -3.1e32 ";
        Points += std::to_string(Frames) + "\n";
    }
    Spit(At("path.txt"), Points);
    std::string().swap(Points);
    // The files are held only while they are looked at: a run forked from
    // this process starts with its resident size, which would count too.
    auto Digest = [](const std::string &Bytes) { return std::hash<std::string>()(Bytes); };
    const std::string Options = "--motion --even-speed path.txt path.inc";
    Outcome r = Tragora(Options);
    ASSERT_EQ(r.Err, "");
    ASSERT_EQ(r.Status, 1);
    size_t Whole;
    {
        std::string Inc = Slurp(At("path.inc"));
        EXPECT_GT(Inc.size(), 16000000u); // sixteen times the start read before
        EXPECT_NE(Inc.find("// Echoing " + std::to_string(Segments + 1) + " Control Points\n"),
                  std::string::npos);
        EXPECT_NE(Inc.find("    #case (" + std::to_string(MaxPoints - 1) + ")\n"),
                  std::string::npos);
        EXPECT_EQ(Inc.find("    #case (" + std::to_string(MaxPoints) + ")\n"), std::string::npos);
        Whole = Digest(Inc);
    }

    r = Tragora(Options); // over its own include file
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Digest(Slurp(At("path.inc"))), Whole);

    size_t Edited;
    {
        std::string Text = Slurp(At("path.inc"));
        Text.replace(Text.rfind("#break;\n"), 8, "#break; // the camera cuts here\n");
        Spit(At("path.inc"), Text);
        Edited = Digest(Text);
    }
    r = Tragora(Options);
    EXPECT_EQ(r.Err, "Opening Output: path.inc was not written by tragora; remove it or choose "
                     "another name\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(Digest(Slurp(At("path.inc"))), Edited);

    // The runs' largest resident size, where it is the tool's own.
#if !defined(__SANITIZE_ADDRESS__)
    if (getenv("TRAGORA_EMULATOR") == nullptr) {
        struct rusage Use;
        ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &Use), 0);
        EXPECT_LT(Use.ru_maxrss, 64 * 1024) << "KB";
    }
#endif
}

// The options stand anywhere before "--" and give the same bytes wherever
// they stand; after "--" every word is a name.  Any other word beginning with
// "-", and a third name, are refused before any file is opened: status 0,
// one line, and neither a new file nor a change to an old one.
TEST_F(CliTest, OptionsAndNames)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("three.txt"), Fixture("three_points.txt"));
    Spit(At("-dash.txt"), Fixture("two_points.txt"));
    struct Case {
        const char *Args;
        const char *Include;  // the file written, or nullptr for a refusal
        const char *Expected; // its fixture, or the message of the refusal
    } Cases[] = {
        {"path.txt path.inc --motion", "path.inc", "two_points_motion.inc"},
        {"--motion path.txt path.inc", "path.inc", "two_points_motion.inc"},
        {"path.txt --motion path.inc", "path.inc", "two_points_motion.inc"},
        {"--motion --motion path.txt path.inc", "path.inc", "two_points_motion.inc"},
        {"three.txt path.inc --even-speed", "path.inc", "three_points_even.inc"},
        {"--even-speed three.txt --motion path.inc", "path.inc", "three_points_even_motion.inc"},
        {"--motion --even-speed -- three.txt path.inc", "path.inc", "three_points_even_motion.inc"},
        {"three.txt --orient path.inc", "path.inc", "three_points_orient.inc"},
        {"--orient three.txt path.inc --even-speed --motion", "path.inc",
         "three_points_even_motion_orient.inc"},
        {"--orient three.txt path.inc", "path.inc", "three_points_orient.inc"}, // over --orient's
        {"three.txt path.inc --Orient", nullptr,
         "tragora: unknown option --Orient; see tragora --help\n"},
        {"-- -dash.txt path.inc", "path.inc", "two_points.inc"},
        {"./-dash.txt path.inc", "path.inc", "two_points.inc"},
        {"path.txt -- --motion", "--motion", "two_points.inc"}, // a name after --
        {"path.txt -- -- ", "--", "two_points.inc"},
        {"--spead path.txt path.inc", nullptr,
         "tragora: unknown option --spead; see tragora --help\n"},
        {"path.txt path.inc --Motion", nullptr,
         "tragora: unknown option --Motion; see tragora --help\n"},
        {"-dash.txt path.inc", nullptr, "tragora: unknown option -dash.txt; see tragora --help\n"},
        {"- path.inc", nullptr, "tragora: unknown option -; see tragora --help\n"},
        {"--motion= path.txt path.inc", nullptr,
         "tragora: unknown option --motion=; see tragora --help\n"},
        {"--x --help", nullptr, "tragora: unknown option --x; see tragora --help\n"},
        {"--x path.txt --y path.inc", nullptr, "tragora: unknown option --x; see tragora --help\n"},
        {"path.txt path.inc third fourth", nullptr,
         "tragora: more than two names (third is the third); see tragora --help\n"},
        {"path.txt path.inc -- third", nullptr,
         "tragora: more than two names (third is the third); see tragora --help\n"},
        // Control characters are shown escaped: no terminal codes, one line.
        {"\"$(printf -- '--x\\033[31m\\tb')\" path.txt", nullptr,
         "tragora: unknown option --x\\x1b[31m\\tb; see tragora --help\n"},
        {"a b \"$(printf '\\tc')\"", nullptr,
         "tragora: more than two names (\\tc is the third); see tragora --help\n"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Args);
        const std::string Old = Fixture("three_points.inc"); // an earlier run's
        Spit(At("path.inc"), Old);
        std::string Before = Listing();
        Outcome r = Tragora(c.Args);
        EXPECT_EQ(r.Out, "");
        if (c.Include != nullptr) {
            EXPECT_EQ(r.Status, 1);
            EXPECT_EQ(r.Err, "");
            EXPECT_EQ(Slurp(At(c.Include)), Fixture(c.Expected));
            unlink(At(c.Include).c_str());
        } else {
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Err, c.Expected);
            EXPECT_EQ(Slurp(At("path.inc")), Old);
            EXPECT_EQ(Listing(), Before);
        }
    }
    // The options with names typed at the prompts.
    Outcome r = Tragora("--motion", "path.txt\nprompted.inc\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("prompted.inc")), Fixture("two_points_motion.inc"));
}

// --zero-on-success turns the two statuses round, and nothing else: a
// complete run, --help and --version give 0; a failed run, a refused file
// and a refused command line give 1, with the same message and files.
TEST_F(CliTest, ZeroOnSuccess)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "1 2 3\n");
    Spit(At("other.txt"), "not an include\n");
    struct Case {
        const char *Arg;
        int Status;
    } Cases[] = {
        {"path.txt a.inc", 1},  {"bad.txt b.inc", 0},      {"path.txt other.txt", 0},
        {"missing.txt c.inc", 0}, {"--bogus path.txt d.inc", 0}, {"--help", 1},
        {"--version", 1},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Arg);
        Outcome Plain = Tragora(c.Arg);
        std::string Left = Listing();
        Outcome Turned = Tragora(std::string(c.Arg) + " --zero-on-success");
        EXPECT_EQ(Plain.Status, c.Status);
        EXPECT_EQ(Turned.Status, 1 - c.Status);
        EXPECT_EQ(Turned.Out, Plain.Out);
        EXPECT_EQ(Turned.Err, Plain.Err);
        EXPECT_EQ(Listing(), Left);
    }
    EXPECT_EQ(Slurp(At("a.inc")), Fixture("two_points.inc"));
}

// --help and -h print the usage and --version the version, wherever they
// stand before "--" (the usage when both are asked for), without prompting or opening a file, with the success
// status; after "--", or given as "./--help", they are names.
TEST_F(CliTest, HelpAndVersion)
{
    for (const char *Arg : {"--help", "-h", "path.txt --help", "--motion path.txt out.inc -h",
                            "--help --version", "--version -h"}) {
        SCOPED_TRACE(Arg);
        Outcome r = Tragora(Arg);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out.rfind("usage: tragora [--motion] [--even-speed] [--orient] "
                              "[--zero-on-success]\n"
                              "               [control-point-file [include-file]]\n",
                              0),
                  0u)
            << r.Out;
        EXPECT_NE(r.Out.find("Exit status: 1 when the include file is written"), std::string::npos);
        EXPECT_NE(r.Out.find("  --motion "), std::string::npos);
        EXPECT_NE(r.Out.find("  --even-speed "), std::string::npos);
        EXPECT_NE(r.Out.find("  --orient "), std::string::npos);
        // How to ask again, a run to copy, the scene's side, the preview.
        for (const char *Text : {"  -h, --help ", "  --version ",
                                 "\n  tragora path.txt path.inc; grep -c '#case' path.inc\n",
                                 "\n  #declare HERMITE_FRAME = frame_number;\n"
                                 "  #include \"path.inc\"\n",
                                 "\ntragora-preview path.txt writes path_preview.pov"})
            EXPECT_NE(r.Out.find(Text), std::string::npos) << Text;
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(Listing(), "");
    }
    Outcome r = Tragora("--version");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "tragora 1.2\n");
    EXPECT_EQ(r.Err, "");

    // A file that is called --help, named so that it is one.
    Spit(At("--help"), Fixture("two_points.txt"));
    r = Tragora("./--help path.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("path.inc")), Fixture("two_points.inc"));
    r = Tragora("-- --help other.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("other.inc")), Fixture("two_points.inc"));
    // A word like an option is not one.
    r = Tragora("--versions", "x.inc\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "tragora: unknown option --versions; see tragora --help\n");

    // The text that cannot be written is a failure like any other.
    struct Case {
        const char *Arg, *Err;
    } Full[] = {
        {"--help", "Writing Help: No space left on device\n"},
        {"-h", "Writing Help: No space left on device\n"},
        {"--version", "Writing Version: No space left on device\n"},
    };
    for (const Case &c : Full) {
        SCOPED_TRACE(c.Arg);
        r = Tragora(c.Arg, "", "", "<.stdin >/dev/full 2>.stderr");
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, c.Err);
    }
}

// Control-point files that are refused: status 0, one line on stderr, the
// include file replaced by one that stops the render with that line, and the
// control points untouched.
TEST_F(CliTest, BadInputsAreRefused)
{
    // One input for each stage that refuses: the reader's and the
    // generator's tests pin every message word for word; here the run
    // shows that each refusal ends it as a failure.
    struct Case {
        std::string Text;
        const char *Message;
    } Cases[] = {
        {"0 0 0 1 0 0 3\n1 0 0 a 0 0 3\n",
         "Reading Input: line 2: tangent x of control point 2 is not a number: \"a\""},
        {"0 0 0 1 0 0 3\n\n1 0 0 1 0 0 0\n2 0 0 0 0 0 3\n3 0 0 0 0 0 3\n",
         "Generating Path: line 3: control point 2 has frame count 0; a count of 0 makes a corner "
         "only where the next point repeats the position"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Message);
        Spit(At("path.txt"), c.Text);
        Spit(At("path.inc"), OlderInclude);
        Outcome r = Tragora("path.txt path.inc");
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, std::string(c.Message) + "\n");
        EXPECT_TRUE(Exists(At("path.inc")));
        EXPECT_EQ(Slurp(At("path.inc")), Failed_Include(c.Message));
        EXPECT_EQ(Slurp(At("path.txt")), c.Text);
        EXPECT_EQ(Listing(), "path.inc path.txt");
    }
}

// A count of 0 before a point that repeats the position makes a corner,
// the positions compared as the floats they are read as: written alike or
// not, as long as they read as the same float.  Its include file, whose echo
// holds the 0, is taken for one of this tool's by the next run, which
// replaces it.  One float apart there is no corner: the run is refused.
TEST_F(CliTest, CornersInTheFile)
{
    struct Case {
        const char *Corner; // the repeated point, after "1 0 2  1 0 0  0"
        const char *Message; // "" for a corner
    } Cases[] = {
        {"1 0 2   0 1 0   4", ""},
        {"1.00000001 -0 2e0   0 1 0   4", ""},
        {"1.0000001 0 2   0 1 0   4",
         "Generating Path: line 2: control point 2 has frame count 0; a count of 0 makes a corner "
         "only where the next point repeats the position"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Corner);
        std::string Text =
            std::string("0 0 2   1 0 0   3\n1 0 2   1 0 0   0\n") + c.Corner + "\n1 3 2   0 0 0   0\n";
        Spit(At("path.txt"), Text);
        unlink(At("path.inc").c_str());
        for (const char *Options : {"", "--motion --even-speed "}) {
            SCOPED_TRACE(Options);
            for (int Run = 0; Run < 2; Run++) { // the second over the first one's include
                Outcome r = Tragora(std::string(Options) + "path.txt path.inc");
                if (*c.Message != '\0') {
                    EXPECT_EQ(r.Status, 0);
                    EXPECT_EQ(r.Err, std::string(c.Message) + "\n");
                    continue;
                }
                EXPECT_EQ(r.Status, 1);
                EXPECT_EQ(r.Err, "");
                std::string Inc = Slurp(At("path.inc"));
                EXPECT_NE(Inc.find("// 1.000000 0.000000 2.000000   1.000000 0.000000 "
                                   "0.000000   0\n"),
                          std::string::npos);
                // 3 frames, the corner on frame 3, and 4 frames from it.
                EXPECT_NE(Inc.find("    #case (3)\n        #declare HERMITE_VEC = "
                                   "<1.000000,0.000000,2.000000>;\n"),
                          std::string::npos);
                EXPECT_NE(Inc.find("    #case (6)\n"), std::string::npos);
                EXPECT_EQ(Inc.find("    #case (7)\n"), std::string::npos);
            }
        }
    }
}

// Names under which the output is the control-point file itself.
TEST_F(CliTest, SameFileForInputAndOutputIsRefused)
{
    std::string Points = Fixture("two_points.txt");
    Spit(At("path.txt"), Points);
    ASSERT_EQ(symlink("path.txt", At("soft.txt").c_str()), 0);
    ASSERT_EQ(link(At("path.txt").c_str(), At("hard.txt").c_str()), 0);
    const char *Args[] = {"path.txt path.txt", "path.txt ./path.txt", "path.txt soft.txt",
                          "soft.txt hard.txt", "./hard.txt \"$PWD/path.txt\""};
    for (const char *a : Args) {
        SCOPED_TRACE(a);
        Outcome r = Tragora(a);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "Opening Output: same file as the input, which it would empty\n");
        EXPECT_EQ(Slurp(At("path.txt")), Points);
    }
}

TEST_F(CliTest, FilesThatCannotBeOpenedOrRead)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
    struct Case {
        const char *Args;
        const char *Message;
        bool OutputMade; // an empty path.inc is left behind
    } Cases[] = {
        {"missing.txt path.inc", "Opening Input: No such file or directory", false},
        {"path.txt nowhere/path.inc", "Opening Output: No such file or directory", false},
        {"path.txt folder", "Opening Output: Is a directory", false},
        {"folder path.inc", "Reading Input: Is a directory", false},
        {"/proc/self/mem path.inc", "Reading Input: Input/output error", false},
        {"path.txt /dev/full", "Writing Output: No space left on device", false},
        {"path.txt ''", "Opening Output: No such file or directory", false},
        {"path.txt folder/", "Opening Output: Is a directory", false},
        {"path.txt new.inc/", "Opening Output: Is a directory", false}, // a new name as a folder
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Args);
        unlink(At("path.inc").c_str());
        Outcome r = Tragora(c.Args);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, std::string(c.Message) + "\n");
        EXPECT_EQ(Exists(At("path.inc")), c.OutputMade);
        if (c.OutputMade) {
            EXPECT_EQ(Slurp(At("path.inc")), "");
        }
        EXPECT_EQ(Listing(), "folder path.txt");
    }
}

// A file without read permission; as root, run as the unprivileged "nobody",
// for whom root's files are as closed as they are for any user.
TEST_F(CliTest, UnreadableInput)
{
    std::string As;
    if (geteuid() == 0) {
        As = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        ASSERT_EQ(chmod(Dir.c_str(), 0777), 0);
    }
    Spit(At("open.txt"), Fixture("two_points.txt"));
    if (Tragora("open.txt open.inc", "", As).Status != 1)
        GTEST_SKIP() << "cannot run tragora as an unprivileged user here";
    Spit(At("path.txt"), Fixture("two_points.txt"));
    ASSERT_EQ(chmod(At("path.txt").c_str(), 0), 0);
    Outcome r = Tragora("path.txt path.inc", "", As);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Input: Permission denied\n");
    EXPECT_FALSE(Exists(At("path.inc")));
}

// Names of 254 characters work; longer ones, given or typed, are refused whole.
TEST_F(CliTest, LongNames)
{
    std::string Name254 = std::string(250, 'n') + ".txt";
    std::string Name255 = "x" + Name254;
    Spit(At(Name254), Fixture("two_points.txt"));
    Spit(At(Name255.substr(0, 254)), Fixture("two_points.txt"));

    Outcome r = Tragora(Name254 + " " + "out" + Name254.substr(3));
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("out" + Name254.substr(3))), Fixture("two_points.inc"));

    r = Tragora(Name255 + " out.inc");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Input: File name too long\n");
    EXPECT_FALSE(Exists(At("out.inc")));

    r = Tragora(Name254 + " " + Name255);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: File name too long\n");

    // Typed: a line one character too long, or far too long, is refused.
    r = Tragora("", std::string(300, 'y') + "\nout.inc\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "Enter Input Filename:\n\nEnter Output filename:\n\n");
    EXPECT_EQ(r.Err, "Opening Input: File name too long\n");

    r = Tragora(Name254, std::string(5000, 'z') + "\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: File name too long\n");

    // The whole of a long typed line is read, however long: none of it is
    // left behind in a pipe (or on a terminal, for the shell to run).
    Spit(At(".answers"), std::string(20000, 'z') + "\nnext\n");
    r = Tragora(Name254, "", "cat .answers | { ",
                ">.stdout 2>.stderr; s=$?; cat >.rest; exit $s; }");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: File name too long\n");
    EXPECT_EQ(Slurp(At(".rest")).find('z'), std::string::npos);

    r = Tragora(Name254, Name255 + "\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: File name too long\n");
    EXPECT_EQ(Slurp(At(Name255.substr(0, 254))), Fixture("two_points.txt")); // never cut

    r = Tragora("", Name254 + "\nout.inc\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("out.inc")), Fixture("two_points.inc"));
}

// The two names given the wrong way round: the control points are refused
// as the output, and named as what they are; an include file given as the
// control points (with a new output name) is named as one.  Nothing changes.
TEST_F(CliTest, NamesGivenTheWrongWayRound)
{
    std::string Points = Fixture("two_points.txt"), Include = Fixture("two_points.inc");
    Spit(At("path.txt"), Points);
    Spit(At("path.inc"), Include);
    Outcome r = Tragora("path.inc path.txt");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: path.txt is a file of control points, not an include file; "
                     "remove it or choose another name\n");
    r = Tragora("path.inc new.inc");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Reading Input: the file is an include file written by tragora, not a file "
                     "of control points\n");
    EXPECT_EQ(Slurp(At("path.txt")), Points);
    EXPECT_EQ(Slurp(At("path.inc")), Include);
    EXPECT_EQ(Listing(), "path.inc path.txt");
}

// Outputs that are not regular files are written directly, opened once: a
// FIFO (also by a failed run, which must not hang on a second open), a pipe
// as /dev/stdout, and a file as /dev/stdout.
TEST_F(CliTest, FifoAndStandardOutputOutputs)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "0 0 0 a\n");
    ASSERT_EQ(mkfifo(At("out.fifo").c_str(), 0644), 0);
    for (const char *Input : {"path.txt", "bad.txt"}) {
        SCOPED_TRACE(Input);
        // A second open of the FIFO would wait for ever: timeout ends it (124).
        Outcome r = Tragora(std::string(Input) + " out.fifo", "",
                            "{ timeout 20 cat out.fifo >got.txt & }; timeout 20 ",
                            "<.stdin >.stdout 2>.stderr; s=$?; wait; exit $s");
        EXPECT_EQ(r.Status, std::string(Input) == "path.txt" ? 1 : 0);
        EXPECT_EQ(Slurp(At("got.txt")),
                  std::string(Input) == "path.txt" ? Fixture("two_points.inc") : "");
    }
    Outcome r = Tragora("path.txt /dev/stdout", "", "", "| cat >piped.txt");
    EXPECT_EQ(Slurp(At("piped.txt")), Fixture("two_points.inc"));
    Spit(At("shown.txt"), "notes I wrote\n");
    r = Tragora("path.txt /dev/stdout", "", "", ">shown.txt");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("shown.txt")), Fixture("two_points.inc"));
    EXPECT_EQ(Listing(), "bad.txt got.txt out.fifo path.txt piped.txt shown.txt");
}

// A chain of links is followed as far as the kernel follows one, 40 links,
// and refused with the kernel's error beyond.
TEST_F(CliTest, LinkChainsUpToTheKernelsLimit)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    for (int Links : {1, 5, 39, 40, 41}) {
        SCOPED_TRACE(Links);
        std::string Chain = "chain" + std::to_string(Links) + "_";
        std::string End = Chain + "file.inc";
        for (int k = 0; k < Links; k++) {
            std::string To = k + 1 < Links ? Chain + std::to_string(k + 1) : End;
            ASSERT_EQ(symlink(To.c_str(), At(Chain + std::to_string(k)).c_str()), 0);
        }
        int fd = open(At(Chain + "0").c_str(), O_WRONLY | O_CREAT, 0644);
        bool KernelFollows = fd >= 0;
        if (fd >= 0)
            close(fd);
        unlink(At(End).c_str());
        EXPECT_EQ(KernelFollows, Links <= 40);
        Outcome r = Tragora("path.txt " + Chain + "0");
        EXPECT_EQ(r.Status, Links <= 40 ? 1 : 0);
        EXPECT_EQ(r.Err, Links <= 40 ? "" : "Opening Output: Too many levels of symbolic links\n");
        EXPECT_EQ(Slurp(At(End)), Links <= 40 ? Fixture("two_points.inc") : "");
    }
}

// Names under /dev and /proc are written by what they lead to, not by their
// spelling: a regular file by a regular file's rules; one of the run's own
// standard streams through its descriptor, so that an append stays an
// append; a descriptor open only for reading not at all.
TEST_F(CliTest, SystemNamesGoByWhatTheyLeadTo)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "0 0 0 a\n");
    std::string Include = Fixture("two_points.inc");
    auto Refused = [](const std::string &Name) {
        return "Opening Output: " + Name + " was not written by tragora; remove it or choose "
               "another name\n";
    };
    auto Inode = [&](const std::string &Name) {
        struct stat st;
        return stat(At(Name).c_str(), &st) == 0 ? st.st_ino : 0;
    };

    // The folder the run works in, spelled through /proc (tragora runs in
    // Dir), directly and through a link.
    ASSERT_EQ(symlink("/proc/self/cwd/notes.txt", At("link.inc").c_str()), 0);
    for (const char *Name : {"/proc/self/cwd/notes.txt", "link.inc"})
        for (const char *Input : {"path.txt", "bad.txt"}) {
            SCOPED_TRACE(testing::Message() << Name << " " << Input);
            Spit(At("notes.txt"), "notes I wrote\n");
            Outcome r = Tragora(std::string(Input) + " " + Name);
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Err, Refused(Name));
            EXPECT_EQ(Slurp(At("notes.txt")), "notes I wrote\n");
        }
    Spit(At("old.inc"), OlderInclude);
    ino_t Old = Inode("old.inc");
    Outcome r = Tragora("path.txt /proc/self/cwd/old.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("old.inc")), Include);
    EXPECT_NE(Inode("old.inc"), Old); // replaced, not written in place
    EXPECT_EQ(Listing(), "bad.txt link.inc notes.txt old.inc path.txt");

    // Another user's file in /dev/shm is not emptied by a failed run.
    char Shm[] = "/dev/shm/tragora-test-XXXXXX";
    if (mkdtemp(Shm) != nullptr) {
        std::string Foreign = std::string(Shm) + "/foreign.txt";
        Spit(Foreign, "someone's data\n");
        r = Tragora("bad.txt " + Foreign);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, Refused(Foreign));
        EXPECT_EQ(Slurp(Foreign), "someone's data\n");
        unlink(Foreign.c_str());
        rmdir(Shm);
    }

    // The run's standard output or error, appended to: the old lines stay.
    struct Stream {
        const char *Name, *Streams;
    } Streams[] = {
        {"/dev/stdout", "<.stdin >>log.txt 2>.stderr"},
        {"/dev/fd/1", "<.stdin >>log.txt 2>.stderr"},
        {"/proc/self/fd/1", "<.stdin >>log.txt 2>.stderr"},
        {"log.txt", "<.stdin >>log.txt 2>.stderr"},
        {"/dev/stderr", "<.stdin >.stdout 2>>log.txt"},
    };
    for (const Stream &s : Streams) {
        SCOPED_TRACE(s.Name);
        Spit(At("log.txt"), "an earlier line\n");
        r = Tragora(std::string("path.txt ") + s.Name, "", "", s.Streams);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(Slurp(At("log.txt")), "an earlier line\n" + Include);
    }
    unlink(At("log.txt").c_str());

    // Descriptors open only for reading: refused, the file untouched.
    struct ReadOnly {
        const char *Name, *Streams;
    } ReadOnly[] = {
        {"/dev/fd/3", "<.stdin >.stdout 2>.stderr 3<old.inc"},
        {"/proc/self/fd/3", "<.stdin >.stdout 2>.stderr 3<old.inc"},
        {"/dev/stdin", "<old.inc >.stdout 2>.stderr"},
        {"/dev/fd/0", "<old.inc >.stdout 2>.stderr"},
    };
    for (const struct ReadOnly &s : ReadOnly) {
        SCOPED_TRACE(s.Name);
        Spit(At("old.inc"), OlderInclude);
        for (const char *Input : {"path.txt", "bad.txt"}) {
            r = Tragora(std::string(Input) + " " + s.Name, "", "", s.Streams);
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Err, "Opening Output: Bad file descriptor\n");
            EXPECT_EQ(Slurp(At("old.inc")), OlderInclude);
        }
    }

    // A descriptor open for writing too is the file it leads to: an include
    // file is replaced, notes are refused.
    Spit(At("old.inc"), OlderInclude);
    Old = Inode("old.inc");
    r = Tragora("path.txt /dev/fd/3", "", "", "<.stdin >.stdout 2>.stderr 3<>old.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("old.inc")), Include);
    EXPECT_NE(Inode("old.inc"), Old);
    r = Tragora("path.txt /dev/fd/3", "", "", "<.stdin >.stdout 2>.stderr 3<>notes.txt");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, Refused("/dev/fd/3"));
    EXPECT_EQ(Slurp(At("notes.txt")), "notes I wrote\n");
    EXPECT_EQ(Listing(), "bad.txt link.inc notes.txt old.inc path.txt");

    // A device is written as it is.
    r = Tragora("path.txt /dev/null");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
}

// A name's control characters (a line break, a terminal's escape codes) are
// shown escaped in a message, which stays one line; every other byte is
// kept, so that a name in any language reads as itself.
TEST_F(CliTest, NamesInMessagesAreEscaped)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    struct Case {
        std::string Name, Shown;
    } Cases[] = {
        {"two\nlines.txt", "two\\nlines.txt"},
        {"red\x1b[31m.txt", "red\\x1b[31m.txt"},
        {"tab\tcr\r.txt", "tab\\tcr\\r.txt"},
        {"bell\x07" "del\x7f.txt", "bell\\x07del\\x7f.txt"},
        {"csi\xc2\x9b" "31m.txt", "csi\\xc2\\x9b31m.txt"}, // U+009B, the one-character escape
        {"łódź_路径.txt", "łódź_路径.txt"},
        {"back\\slash \"quoted\".txt", "back\\slash \"quoted\".txt"},
        {"not utf-8 \xff\xfe.txt", "not utf-8 \xff\xfe.txt"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Name));
        Spit(At(c.Name), "notes I wrote\n");
        pid_t Pid = Start({"path.txt", c.Name});
        EXPECT_EQ(Finish(Pid), 0);
        EXPECT_EQ(Slurp(At(".stderr")), "Opening Output: " + c.Shown +
                                            " was not written by tragora; remove it or "
                                            "choose another name\n");
        EXPECT_EQ(Slurp(At(c.Name)), "notes I wrote\n");
        unlink(At(c.Name).c_str());
    }
}

} // namespace

// Runs of the built tragora binary: whole files, the console prompts, and
// refusals with their status, message and files.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Slurp(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

void Spit(const std::string &Path, const std::string &Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

bool Exists(const std::string &Path)
{
    struct stat st;
    return lstat(Path.c_str(), &st) == 0;
}

// The command that runs a foreign build (qemu-aarch64 ...) with a blank after
// it, or nothing.
std::string Emulator()
{
    const char *e = getenv("TRAGORA_EMULATOR");
    return e != nullptr ? std::string(e) + " " : "";
}

struct Outcome {
    int Status;
    std::string Out, Err;
};

// Each test works in a directory of its own.
class CliTest : public ::testing::Test {
protected:
    std::string Dir;

    void SetUp() override
    {
        char Template[] = "/tmp/tragora-cli-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Dir = Template;
    }
    void TearDown() override
    {
        std::string Cmd = "chmod -R u+rwx '" + Dir + "' && rm -rf '" + Dir + "'";
        ASSERT_EQ(system(Cmd.c_str()), 0);
    }

    std::string At(const std::string &Name) { return Dir + "/" + Name; }

    // Runs tragora in Dir with a shell argument string and standard input,
    // behind the command prefix As if one is given, with the standard
    // streams redirected as Streams says.
    Outcome Tragora(const std::string &Args, const std::string &Stdin = "",
                    const std::string &As = "",
                    const std::string &Streams = "<.stdin >.stdout 2>.stderr")
    {
        Spit(At(".stdin"), Stdin);
        unlink(At(".stdout").c_str());
        unlink(At(".stderr").c_str());
        std::string Cmd = "cd '" + Dir + "' && " + As + Emulator() + "'" TRAGORA_BIN "' " + Args +
                          " " + Streams;
        int Raw = system(Cmd.c_str());
        Outcome r;
        r.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
        r.Out = Slurp(At(".stdout"));
        r.Err = Slurp(At(".stderr"));
        return r;
    }
};

std::string Fixture(const std::string &Name)
{
    return Slurp(std::string(FIXTURES) + "/" + Name);
}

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

TEST_F(CliTest, ExtraArgumentsAreIgnored)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Outcome r = Tragora("path.txt path.inc third fourth");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("path.inc")), Fixture("two_points.inc"));
    EXPECT_FALSE(Exists(At("third")));
}

TEST_F(CliTest, PromptsForMissingNames)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Outcome r = Tragora("", "path.txt\npath.inc\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "Enter Input Filename:\n\nEnter Output filename:\n\n");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("path.inc")), Fixture("two_points.inc"));

    r = Tragora("path.txt", "other.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "Enter Output filename:\n\n");
    EXPECT_EQ(Slurp(At("other.inc")), Fixture("two_points.inc"));
}

TEST_F(CliTest, EmptyAnswerOrEndOfInputAtThePrompt)
{
    Outcome r = Tragora("", "\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "Enter Input Filename:\n\nEnter Output filename:\n\n");
    EXPECT_EQ(r.Err, "Opening Input: No such file or directory\n");

    r = Tragora("");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "Enter Input Filename:\n\nEnter Output filename:\n\n");
    EXPECT_EQ(r.Err, "Opening Input: No such file or directory\n");

    Spit(At("path.txt"), Fixture("two_points.txt"));
    r = Tragora("path.txt");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: No such file or directory\n");
}

// Alone on the command line, --help and -h print the usage and --version the
// version, without prompting, with the success status; anything else is a
// file name, "./--help" included.
TEST_F(CliTest, HelpAndVersion)
{
    for (const char *Arg : {"--help", "-h"}) {
        SCOPED_TRACE(Arg);
        Outcome r = Tragora(Arg);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Out.rfind("usage: tragora [control-point-file [include-file]]\n", 0), 0u)
            << r.Out;
        EXPECT_NE(r.Out.find("Exit status: 1 when the include file is written"), std::string::npos);
        EXPECT_EQ(r.Err, "");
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
    // With a second name, --help is the control-point file.
    r = Tragora("--help other.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("other.inc")), Fixture("two_points.inc"));
    // --version with an output prompt is a file name too.
    r = Tragora("--versions", "x.inc\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "Enter Output filename:\n\n");
    EXPECT_EQ(r.Err, "Opening Input: No such file or directory\n");
}

// Answers typed on a console: a CR LF line end is not part of the name, a
// NUL byte is refused, and a console that cannot be read says so.
TEST_F(CliTest, ConsoleAnswers)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    struct Case {
        const char *Args;
        std::string Stdin;
        int Status;
        const char *Err;
        std::string Made; // the include file that must exist afterwards, or ""
    } Cases[] = {
        {"", "path.txt\r\npath.inc\r\n", 1, "", "path.inc"},
        {"path.txt", "crlf.inc\r\n", 1, "", "crlf.inc"},
        {"path.txt", std::string(250, 'c') + ".inc\r\n", 1, "", std::string(250, 'c') + ".inc"},
        {"path.txt", std::string("nul.inc\0x\n", 10), 0,
         "Opening Output: the name holds a NUL byte\n", ""},
        {"", std::string("path.txt\0\npath.inc\n", 19), 0,
         "Opening Input: the name holds a NUL byte\n", ""},
        // A NUL in a name that is also too long: the NUL is the reason given,
        // whichever comes first.
        {"path.txt", std::string("nul.inc\0", 8) + std::string(300, 'x') + "\n", 0,
         "Opening Output: the name holds a NUL byte\n", ""},
        {"path.txt", std::string(300, 'x') + std::string("\0nul.inc\n", 9), 0,
         "Opening Output: the name holds a NUL byte\n", ""},
        // A CR that is not before the line end is part of the name, and so
        // is the character after it.
        {"path.txt", "out\rX.inc\n", 1, "", "out\rX.inc"},
        {"path.txt", "out\rX.inc\r\n", 1, "", "out\rX.inc"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::PrintToString(c.Stdin));
        Outcome r = Tragora(c.Args, c.Stdin);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        if (!c.Made.empty()) {
            EXPECT_EQ(Slurp(At(c.Made)), Fixture("two_points.inc"));
        }
        EXPECT_FALSE(Exists(At("path.inc\r")));
        EXPECT_FALSE(Exists(At("crlf.inc\r")));
        EXPECT_FALSE(Exists(At("nul.inc")));
    }

    // Standard input a folder: the read fails, and the message says so.
    ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
    Outcome r = Tragora("", "", "", "<folder >.stdout 2>.stderr");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Reading Console: Is a directory\n");
}

// The prompt reaches a pipe before the program waits for its answer.
TEST_F(CliTest, PromptIsVisibleBeforeTheAnswer)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    int ToChild[2], FromChild[2];
    ASSERT_EQ(pipe(ToChild), 0);
    ASSERT_EQ(pipe(FromChild), 0);
    pid_t Pid = fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
        dup2(ToChild[0], 0);
        dup2(FromChild[1], 1);
        close(ToChild[1]);
        close(FromChild[0]);
        const char *Emu = getenv("TRAGORA_EMULATOR");
        if (chdir(Dir.c_str()) == 0 && Emu != nullptr)
            execlp(Emu, Emu, TRAGORA_BIN, static_cast<char *>(nullptr));
        else if (chdir(Dir.c_str()) == 0)
            execl(TRAGORA_BIN, TRAGORA_BIN, static_cast<char *>(nullptr));
        _exit(99);
    }
    close(ToChild[0]);
    close(FromChild[1]);

    // Reads from the child until Wanted has arrived or 10 seconds pass.
    std::string Seen;
    auto Await = [&](const std::string &Wanted) {
        while (Seen.find(Wanted) == std::string::npos) {
            pollfd p = {FromChild[0], POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return false;
            char Buf[256];
            ssize_t n = read(FromChild[0], Buf, sizeof Buf);
            if (n <= 0)
                return false;
            Seen.append(Buf, n);
        }
        return true;
    };
    EXPECT_TRUE(Await("Enter Input Filename:")) << Seen;
    ASSERT_EQ(write(ToChild[1], "path.txt\n", 9), 9);
    EXPECT_TRUE(Await("Enter Output filename:")) << Seen;
    ASSERT_EQ(write(ToChild[1], "path.inc\n", 9), 9);
    close(ToChild[1]);
    Await("never");
    close(FromChild[0]);
    int Raw;
    ASSERT_EQ(waitpid(Pid, &Raw, 0), Pid);
    EXPECT_EQ(WEXITSTATUS(Raw), 1);
    EXPECT_EQ(Seen, "Enter Input Filename:\n\nEnter Output filename:\n\n");
    EXPECT_EQ(Slurp(At("path.inc")), Fixture("two_points.inc"));
}

// An include file this tool wrote before, which a failed run must empty so
// that no scene renders a stale path.
const char OlderInclude[] = "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z "
                            "(adding semicolons!)\n// Echoing 0 Control Points\n";

// Control-point files that are refused: status 0, one line on stderr, an
// emptied include file and the control points untouched.
TEST_F(CliTest, BadInputsAreRefused)
{
    std::string HundredAndOne, Positions1001;
    for (int k = 0; k <= 100; k++)
        HundredAndOne += "0 0 0 1 0 0 3\n";
    for (int k = 0; k < 8; k++)
        Positions1001 += std::to_string(k) + " 0 0 1 0 0 100\n";
    Positions1001 += "8 0 0 1 0 0 107\n9 0 0 1 0 0 91\n10 0 0 1 0 0 2\n11 0 0 1 0 0 0\n";
    struct Case {
        std::string Text;
        const char *Message;
    } Cases[] = {
        {"", "Reading Input: no control points"},
        {"  \n\n\t \n", "Reading Input: no control points"},
        {"0 0 0 1 0 0 3\n1 0 0 a 0 0 3\n",
         "Reading Input: line 2: tangent x of control point 2 is not a number: \"a\""},
        {"0 0 0 1 0 0 3\r\n1 0 0 a 0 0 3\r\n",
         "Reading Input: line 2: tangent x of control point 2 is not a number: \"a\""},
        {"0,0,0,1,0,0,3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: "
         "\"0,0,0,1,0,0,3\"; separate the numbers with blanks, not commas"},
        {std::string("0 0 0 1 0 0 3\n1 0 \0 0 0 0 3\n", 28),
         "Reading Input: line 2: position z of control point 2 is not a number: \"?\""},
        {"0x1p3 0 0 1 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a number: \"0x1p3\""},
        {"\xff\xfe" "0\0", "Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        {"0 0 0 1 0 0 3\n1 0 0 0", "Reading Input: line 2: control point 2 has only 4 of 7 numbers"},
        {HundredAndOne, "Reading Input: line 101: more than 100 control points"},
        {"0 0 0 1 0 0 40000\n1 0 0 0 0 0 3\n",
         "Reading Input: line 1: frame count of control point 1 is outside -32768 to 32767: "
         "\"40000\""},
        {"0 0 0 1 0 0 3\n1 0 0 0 0 0 99999999999\n",
         "Reading Input: line 2: frame count of control point 2 is outside -32768 to 32767: "
         "\"99999999999\""},
        {"+nan 0 0 1 0 0 3\n1 0 0 0 0 0 3\n",
         "Reading Input: line 1: position x of control point 1 is not a finite number: \"+nan\""},
        {"0 0 0 -inf 0 0 3\n1 0 0 0 0 0 3\n",
         "Reading Input: line 1: tangent x of control point 1 is not a finite number: \"-inf\""},
        {"0 0 1e39 1 0 0 3\n1 0 0 0 0 0 3\n",
         "Reading Input: line 1: position z of control point 1 is beyond the range of a float: "
         "\"1e39\""},
        {"0 0 0 1 0 0 3\n\n1 0 0 1 0 0 0\n2 0 0 0 0 0 3\n3 0 0 0 0 0 3\n",
         "Generating Path: line 3: control point 2 has frame count 0; a segment needs at least 1"},
        {"0 0 0 1 0 0 -5\n1 0 0 0 0 0 3\n2 0 0 0 0 0 3\n",
         "Generating Path: line 1: control point 1 has frame count -5; a segment needs at least "
         "1"},
        {"0 0 0 1 0 0 1\n1 0 0 0 0 0 3\n",
         "Generating Path: line 1: control point 1 has frame count 1; the last segment needs at "
         "least 2"},
        {Positions1001, "Generating Path: the control points ask for 1001 positions; at most 1000 fit"},
        {"0 0 0 1 0 0 3\n0 0 3e38\n0 0 3e38 3\n0 0 3e38 0 0 -3e38 3\n",
         "Generating Path: line 2: a position between control points 2 and 3 is beyond the range "
         "of a float"},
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
        EXPECT_EQ(Slurp(At("path.inc")), "");
        EXPECT_EQ(Slurp(At("path.txt")), c.Text);
    }
}

// What a run leaves in the file named for the include file: a complete run
// replaces whatever was there; a failed run empties only a file that was
// new, empty or an include file of this tool, and leaves any other alone
// (names given the wrong way round must not destroy the control points).
TEST_F(CliTest, FailedRunsLeaveOtherFilesAlone)
{
    std::string Points = Fixture("two_points.txt");
    std::string Include = Fixture("two_points.inc");
    struct Case {
        const char *Input;  // control points to read
        const char *Before; // the include file's name holds this; null: no such file
        const char *After;  // and afterwards this; null: the same as before
    } Cases[] = {
        {"good", nullptr, "include"},
        {"good", "notes I wrote\n", "include"},
        {"good", OlderInclude, "include"},
        {"bad", nullptr, ""},
        {"bad", "", ""},
        {"bad", OlderInclude, ""},
        {"bad", "notes I wrote\n", nullptr},
        {"bad", "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", nullptr},
        {"bad", "// Tragor", nullptr},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Input << " over " << (c.Before ? c.Before : "none"));
        unlink(At("out.inc").c_str());
        if (c.Before != nullptr)
            Spit(At("out.inc"), c.Before);
        // A bad input: an include file, read by mistake as control points.
        Spit(At("in.txt"), std::string(c.Input) == "good" ? Points : Include);
        Outcome r = Tragora("in.txt out.inc");
        EXPECT_EQ(r.Status, std::string(c.Input) == "good" ? 1 : 0);
        std::string After = c.After == nullptr ? c.Before : c.After;
        EXPECT_EQ(Slurp(At("out.inc")), After == "include" ? Include : After);
    }
}

// A write that fails part-way (here at a file size limit) leaves an empty
// include file, not the first frames of the path.
TEST_F(CliTest, WriteFailurePartWayEmptiesTheInclude)
{
    Spit(At("path.txt"), Fixture("limits_1000.txt"));
    Spit(At("path.inc"), "notes I wrote\n"); // a complete run would replace them
    // dash counts ulimit -f in 512-byte blocks, bash in 1024: 10 or 20 KB.
    Outcome r = Tragora("path.txt path.inc", "", "trap '' XFSZ; ulimit -f 20; ");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Writing Output: File too large\n");
    EXPECT_EQ(Slurp(At("path.inc")), "");
}

// With standard input and error closed, no file of the run takes their
// place: the failure message must not land in the include file, and a closed
// standard input reads as an empty answer, not as a console error.
TEST_F(CliTest, ClosedStandardStreams)
{
    Outcome Closed = Tragora("", "", "", "<&- >.stdout 2>.stderr");
    EXPECT_EQ(Closed.Status, 0);
    EXPECT_EQ(Closed.Err, "Opening Input: No such file or directory\n");
    Spit(At("bad.txt"), "0 0 0 a 0 0 3\n");
    EXPECT_EQ(Tragora("bad.txt out.inc", "", "", "<&- 2>&-").Status, 0);
    EXPECT_EQ(Slurp(At("out.inc")), "");
    Spit(At("good.txt"), Fixture("two_points.txt"));
    EXPECT_EQ(Tragora("good.txt out.inc", "", "", "<&- >&- 2>&-").Status, 1);
    EXPECT_EQ(Slurp(At("out.inc")), Fixture("two_points.inc"));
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
        {"folder path.inc", "Reading Input: Is a directory", true},
        {"/proc/self/mem path.inc", "Reading Input: Input/output error", true},
        {"path.txt /dev/full", "Writing Output: No space left on device", false},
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

} // namespace

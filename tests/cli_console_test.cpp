// Runs of the built tragora binary at the console: the prompts for names
// not given, the answers typed or piped at them, and closed standard
// streams.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/cli_fixture.h"

#include <cstdlib>
#include <string>

namespace {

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
    EXPECT_FALSE(Exists(At("out.inc")));
    Spit(At("out.inc"), OlderInclude);
    EXPECT_EQ(Tragora("bad.txt out.inc", "", "", "<&- 2>&-").Status, 0);
    std::string Failed = Slurp(At("out.inc"));
    EXPECT_EQ(Failed.find("\n#error \"tragora: Reading Input: "), Failed.find('\n')) << Failed;
    Spit(At("good.txt"), Fixture("two_points.txt"));
    EXPECT_EQ(Tragora("good.txt out.inc", "", "", "<&- >&- 2>&-").Status, 1);
    EXPECT_EQ(Slurp(At("out.inc")), Fixture("two_points.inc"));
}

} // namespace

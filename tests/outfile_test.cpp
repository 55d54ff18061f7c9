// The output file's life as another program sees it: a recogniser and a
// kind of its own, the stream handed out, commit and abandon.  Runs on every
// platform (on Windows under wine), so that the platform's calls are covered
// in-process too.
#include "system/outfile.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "core/records.h"
#include "support/process_helpers.h"

namespace {

// "Its own" files for these tests: they begin with "SCENE" (or their first
// line is still to come).
bool Is_Scene(const char *Start, size_t Len, size_t MarkedLen)
{
    return MarkedLen != 0 || (Len >= 5 && memcmp(Start, "SCENE", 5) == 0);
}
// ... and the words for any other file.
const char *Not_A_Scene(const char *, size_t) { return "is not a scene"; }
// What a failed run leaves for the scenes of these tests.
void Write_Failed_Scene(FILE *Out, const char *Message) { fprintf(Out, "SCENE failed: %s\n", Message); }

class OutFileTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        Reset_Tables();
    }

    // Opens File for the scene, writes Text, and commits (or abandons,
    // leaving what Failed writes).
    bool Write(const char *File, const char *Text, bool Commit, FailedRunWriter Failed = nullptr)
    {
        FailText[0] = '\0';
        if (!Open_Output(At(File).c_str(), Is_Scene, Not_A_Scene, nullptr))
            return false;
        FILE *Out = Start_Writing();
        EXPECT_NE(Out, nullptr);
        EXPECT_GE(fputs(Text, Out), 0);
        if (Commit && Commit_Output())
            return true;
        if (!Commit)
            Set_Failure("Writing Output: cut");
        Abandon_Output(Failed);
        return false;
    }
};

TEST_F(OutFileTest, ItsOwnFilesAreReplacedOthersRefused)
{
    EXPECT_TRUE(Write("new.pov", "SCENE 1\n", true));
    EXPECT_EQ(Slurp_Text(At("new.pov")), "SCENE 1\n");

    Spit(At("old.pov"), "SCENE 0, an older one\n");
    EXPECT_TRUE(Write("old.pov", "SCENE 2\n", true));
    EXPECT_EQ(Slurp_Text(At("old.pov")), "SCENE 2\n");

    Spit(At("empty.pov"), "");
    EXPECT_TRUE(Write("empty.pov", "SCENE 3\n", true));
    EXPECT_EQ(Slurp_Text(At("empty.pov")), "SCENE 3\n");

    Spit(At("mine.pov"), "camera { }\n");
    EXPECT_FALSE(Write("mine.pov", "SCENE 4\n", true));
    EXPECT_EQ(std::string(FailText),
              "Opening Output: " + At("mine.pov") +
                  " is not a scene; remove it or choose another name");
    EXPECT_EQ(Slurp_Text(At("mine.pov")), "camera { }\n");
    EXPECT_EQ(Listing(), "empty.pov mine.pov new.pov old.pov");
}

TEST_F(OutFileTest, AbandonEmptiesItsOwnAndMakesNoNewName)
{
    Spit(At("old.pov"), "SCENE 0\n");
    EXPECT_FALSE(Write("old.pov", "SCENE 1, cut", false));
    EXPECT_EQ(Slurp_Text(At("old.pov")), "");
    EXPECT_FALSE(Write("new.pov", "SCENE 1, cut", false));
    EXPECT_EQ(Listing(), "old.pov");
}

// A failed run leaves what the program writes for its failure in place of
// its own file, written in place where the file has a second name; an empty
// file stays empty and a new name is not made.
TEST_F(OutFileTest, AbandonLeavesTheFailedRunsFile)
{
    Spit(At("old.pov"), "SCENE 0\n");
    Spit(At("linked.pov"), "SCENE 0\n");
    std::filesystem::create_hard_link(At("linked.pov"), At("link.pov"));
    Spit(At("empty.pov"), "");
    for (const char *File : {"old.pov", "linked.pov", "empty.pov", "new.pov"}) {
        SCOPED_TRACE(File);
        EXPECT_FALSE(Write(File, "SCENE 1, cut", false, Write_Failed_Scene));
        EXPECT_EQ(std::string(FailText), "Writing Output: cut");
    }
    EXPECT_EQ(Slurp_Text(At("old.pov")), "SCENE failed: Writing Output: cut\n");
    EXPECT_EQ(Slurp_Text(At("link.pov")), "SCENE failed: Writing Output: cut\n");
    EXPECT_EQ(Slurp_Text(At("empty.pov")), "");
    EXPECT_EQ(Listing(), "empty.pov link.pov linked.pov old.pov");
}

// A file written in place (it has a second name) is written only under its
// lock: while another program holds it, the commit waits a few seconds and
// fails, leaving the file as it is.
TEST_F(OutFileTest, InPlaceWaitsForTheLock)
{
    Spit(At("old.pov"), "SCENE 0\n");
    std::filesystem::create_hard_link(At("old.pov"), At("link.pov"));
#if defined(_WIN32)
    HANDLE Held = CreateFileA(At("old.pov").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Held, INVALID_HANDLE_VALUE);
    OVERLAPPED Byte;
    memset(&Byte, 0, sizeof Byte);
    Byte.OffsetHigh = 0x40000000; // the byte the program locks, far beyond the end
    ASSERT_TRUE(LockFileEx(Held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &Byte));
#else
    int Held = open(At("old.pov").c_str(), O_RDONLY);
    ASSERT_GE(Held, 0);
    ASSERT_EQ(flock(Held, LOCK_EX), 0);
#endif
    EXPECT_FALSE(Write("old.pov", "SCENE 1\n", true));
    EXPECT_EQ(std::string(FailText), "Writing Output: another program holds a lock on " +
                                         At("old.pov") + "; gave up after 5 seconds");
    EXPECT_EQ(Slurp_Text(At("link.pov")), "SCENE 0\n");
#if defined(_WIN32)
    UnlockFileEx(Held, 0, 1, 0, &Byte);
    CloseHandle(Held);
#else
    close(Held);
#endif
    EXPECT_TRUE(Write("old.pov", "SCENE 2\n", true)) << FailText;
    EXPECT_EQ(Slurp_Text(At("link.pov")), "SCENE 2\n");
    EXPECT_EQ(Listing(), "link.pov old.pov");
}

// What a test of the program's own files is given by Is_Own_File (recorded
// by Record_Test): the line that stands for a first line still to come is
// taken off, when it is whole (the mark and blanks, up to a line end or the
// file's end), and its length given; anything else is given as it is.
std::string Given;
bool Record_Test(const char *Start, size_t Len, size_t MarkedLen)
{
    Given = std::to_string(MarkedLen) + ":" + std::string(Start, Len);
    return true;
}

TEST(OwnFileTest, TheLineOfAFileWrittenInPlaceIsTakenOff)
{
    const std::string Mark = "#error \"tragora: being written, or cut off while written\"";
    const std::string Marked = std::to_string(Mark.size());
    struct Case {
        std::string Text, Given;
    } Cases[] = {
        {Mark + "   \nSCENE rest\n", std::to_string(Mark.size() + 3) + ":\nSCENE rest\n"},
        {Mark + "\r\nrest", Marked + ":\r\nrest"},
        {Mark + "\n", Marked + ":\n"},
        {Mark + "  ", std::to_string(Mark.size() + 2) + ":"}, // cut off in its blanks
        {Mark, Marked + ":"},
        // Not the line of a write in place: given whole.
        {Mark.substr(0, Mark.size() - 1), "0:" + Mark.substr(0, Mark.size() - 1)},
        {Mark + " x\n", "0:" + Mark + " x\n"},
        {Mark + "\t\n", "0:" + Mark + "\t\n"},
        {" " + Mark + "\n", "0: " + Mark + "\n"},
        {"SCENE 1\n" + Mark + "\n", "0:SCENE 1\n" + Mark + "\n"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Text);
        Given.clear();
        EXPECT_TRUE(Is_Own_File(Record_Test, c.Text.data(), c.Text.size()));
        EXPECT_EQ(Given, c.Given);
    }
}

// A refused output leaves nothing for Abandon_Output to do: the one exit of
// a failed run calls it whatever failed, and must neither empty the file it
// refused nor add to the refusal.
TEST_F(OutFileTest, AbandonAfterARefusalLeavesTheFileAlone)
{
    Spit(At("mine.pov"), "camera { }\n");
    std::string Mine = At("mine.pov"); // kept for the messages until the end
    FailText[0] = '\0';
    ASSERT_FALSE(Open_Output(Mine.c_str(), Is_Scene, Not_A_Scene, nullptr));
    std::string Refusal = FailText;
    Abandon_Output(nullptr);
    EXPECT_EQ(std::string(FailText), Refusal);
    EXPECT_EQ(Slurp_Text(At("mine.pov")), "camera { }\n");
    EXPECT_EQ(Listing(), "mine.pov");
}

#if !defined(_WIN32)
// While the new file exists, the signals that would end the run without
// removing it are caught; a size limit's signal is ignored (a write fails
// instead); the faults keep whatever handles them (the default, or a
// sanitizer's handler), since nothing more should run after one.
TEST_F(OutFileTest, SignalsCaughtIgnoredAndLeftAlone)
{
    const int Faults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
    struct sigaction Before[5];
    for (int k = 0; k < 5; k++)
        ASSERT_EQ(sigaction(Faults[k], nullptr, &Before[k]), 0);
    FailText[0] = '\0';
    std::string New = At("new.pov");
    ASSERT_TRUE(Open_Output(New.c_str(), Is_Scene, Not_A_Scene, nullptr));
    for (int Sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU,
                    SIGVTALRM, SIGPROF}) {
        struct sigaction Now;
        ASSERT_EQ(sigaction(Sig, nullptr, &Now), 0);
        EXPECT_NE(Now.sa_handler, SIG_DFL) << strsignal(Sig);
        EXPECT_NE(Now.sa_handler, SIG_IGN) << strsignal(Sig);
    }
    struct sigaction Now;
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &Now), 0);
    EXPECT_EQ(Now.sa_handler, SIG_IGN);
    for (int k = 0; k < 5; k++) {
        ASSERT_EQ(sigaction(Faults[k], nullptr, &Now), 0);
        EXPECT_EQ(Now.sa_handler, Before[k].sa_handler) << strsignal(Faults[k]);
    }
    Abandon_Output(nullptr);
    EXPECT_EQ(Listing(), "");
}
#endif

} // namespace

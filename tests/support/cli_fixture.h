// What the tests of the built tragora share: the fixture CliTest, which
// runs tragora in a scratch folder of its own (at once, at the end of a
// FIFO, as another user, many at once), and the include files of other
// runs that the tests compare with.  Defined once for the three files of
// cli_tests, outside an unnamed namespace, as GoogleTest wants one fixture
// class for all the cases of a suite.
#ifndef TRAGORA_CLI_FIXTURE_H
#define TRAGORA_CLI_FIXTURE_H

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "process_helpers.h"

#include <cstdlib>
#include <string>
#include <vector>

// Each test works in a directory of its own.
class CliTest : public ScratchDirTest {
protected:
    // The command prefix that runs tragora as an unprivileged user: as root,
    // the user "nobody", for whom the permission bits of root's files hold.
    std::string Unprivileged()
    {
        if (geteuid() != 0)
            return "";
        EXPECT_EQ(chmod(Dir.c_str(), 0777), 0);
        return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }

    // Starts tragora in Dir on Args, without waiting, behind the command
    // Before if one is given (setarch -R); its standard streams are the null
    // device and ErrName (.stderr, or a file of the run's own among others).
    pid_t Start(const std::vector<std::string> &Args, const std::vector<std::string> &Before = {},
                const std::string &ErrName = ".stderr")
    {
        pid_t Pid = fork();
        if (Pid != 0)
            return Pid;
        int Null = open("/dev/null", O_RDWR);
        int Err = open(At(ErrName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(Null, 0);
        dup2(Null, 1);
        dup2(Err, 2);
        std::vector<const char *> Argv;
        for (const std::string &b : Before)
            Argv.push_back(b.c_str());
        const char *Emu = getenv("TRAGORA_EMULATOR");
        if (Emu != nullptr)
            Argv.push_back(Emu);
        Argv.push_back(TRAGORA_BIN);
        for (const std::string &a : Args)
            Argv.push_back(a.c_str());
        Argv.push_back(nullptr);
        if (chdir(Dir.c_str()) == 0)
            execvp(Argv[0], const_cast<char *const *>(Argv.data()));
        _exit(99);
    }

    // Opens the FIFO Name for writing once tragora has opened it for
    // reading; -1 after 10 seconds.
    int Feed(const std::string &Name)
    {
        for (int Try = 0; Try < 1000; Try++) {
            int fd = open(At(Name).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                return fd;
            usleep(10000);
        }
        return -1;
    }

    // Waits until a name beginning with Prefix is in Dir (or its folder
    // Sub), and gives it (the run's new file); "" after 10 seconds.
    std::string Await_Name(const std::string &Prefix, const std::string &Sub = "")
    {
        for (int Try = 0; Try < 1000; Try++) {
            for (const std::string &n : Names(Sub))
                if (n.rfind(Prefix, 0) == 0)
                    return n;
            usleep(10000);
        }
        return "";
    }

    // Waits for the run Pid: its exit status, or 1000 + the signal that
    // ended it; -1 when it has not ended within 20 seconds (it is killed).
    int Finish(pid_t Pid)
    {
        for (int Try = 0; Try < 2000; Try++) {
            int Raw;
            if (waitpid(Pid, &Raw, WNOHANG) == Pid)
                return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 1000 + WTERMSIG(Raw);
            usleep(10000);
        }
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
        return -1;
    }

    // Runs tragora in Dir with a shell argument string and standard input,
    // behind the command prefix As if one is given, with the standard
    // streams redirected as Streams says.
    Outcome Tragora(const std::string &Args, const std::string &Stdin = "",
                    const std::string &As = "",
                    const std::string &Streams = "<.stdin >.stdout 2>.stderr")
    {
        return Run_Program(TRAGORA_BIN, Args, Stdin, As, Streams);
    }

    // Five rounds of twelve runs at once on out.inc, half of them writing
    // two_points.txt's include and half limits_1000.txt's: every run
    // succeeds, Read then holds one of the two whole, and Dir holds Left.
    // With In_Place the runs start over a file with a second name.  Each run
    // has a standard error of its own, shown when it fails.
    void Check_Runs_At_Once(bool In_Place, const char *Read, const char *Left)
    {
        Spit(At("a.txt"), Fixture("two_points.txt"));
        Spit(At("b.txt"), Fixture("limits_1000.txt")); // written in several blocks
        ASSERT_EQ(Tragora("b.txt b.inc").Status, 1);
        std::string A = Fixture("two_points.inc"), B = Slurp(At("b.inc"));
        unlink(At("b.inc").c_str());
        if (In_Place) {
            Spit(At("out.inc"), A);
            ASSERT_EQ(link(At("out.inc").c_str(), At("link.inc").c_str()), 0);
        }
        for (int Round = 0; Round < 5; Round++) {
            SCOPED_TRACE(Round);
            std::vector<pid_t> Runs;
            for (int k = 0; k < 12; k++)
                Runs.push_back(Start({k % 2 == 0 ? "a.txt" : "b.txt", "out.inc"}, {},
                                     ".stderr-" + std::to_string(k)));
            for (int k = 0; k < 12; k++)
                EXPECT_EQ(Finish(Runs[k]), 1)
                    << "run " << k << ": " << Slurp(At(".stderr-" + std::to_string(k)));
            std::string Now = Slurp(At(Read));
            EXPECT_TRUE(Now == A || Now == B) << Now.substr(0, 300);
            EXPECT_EQ(Listing(), Left);
        }
    }
};

// An include file this tool wrote before, cut off inside its first frame,
// which a run may replace and a failed run must not leave for a scene to
// render a stale path from.
inline const char OlderInclude[] =
    "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n"
    "// Echoing 2 Control Points\n"
    "// 0.000000 0.000000 0.000000   1.000000 0.000000 0.000000   3\n"
    "// 1.000000 0.000000 0.000000   0.000000 0.000000 0.000000   9\n"
    "\n#switch(HERMITE_FRAME)\n    #case (0)\n        #declare HERMITE_VEC = <0.0000";

// What a failed run leaves in place of an include file: the header and an
// #error line that stops the render with the run's message (stderr's line).
inline std::string Failed_Include(std::string Message)
{
    if (!Message.empty() && Message.back() == '\n')
        Message.pop_back();
    std::string Escaped;
    for (char c : "tragora: " + Message) {
        if (c == '"' || c == '\\')
            Escaped += '\\';
        Escaped += c;
    }
    return "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n"
           "#error \"" +
           Escaped + "\"\n";
}

#endif

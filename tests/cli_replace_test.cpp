// Runs of the built tragora binary, by what they write over and how: the
// files a run may replace, in place or by a new file, failures part way,
// signals, runs at once, what is kept of the old file (modes, owners,
// links, ACLs, attributes), hidden names, locks and mounts.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/cli_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What a run leaves in the file named for the include file: a new name, an
// empty file or an include file of this tool is replaced by a complete run;
// a failed run leaves a new name uncreated, an empty file empty and an
// include file replaced by one that stops the render with its message
// (which the next run replaces in turn).  Any
// other file is refused before anything is read or written (a second
// control-point file or a scene typed as the output, "tragora *.txt"); a
// control-point file is named as one.
TEST_F(CliTest, WhatMayBeWrittenOver)
{
    std::string Points = Fixture("two_points.txt");
    std::string Include = Fixture("two_points.inc");
    std::string WindowsInclude;
    for (char c : Fixture("three_points.inc"))
        WindowsInclude += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string Refused =
        "Opening Output: out.inc was not written by tragora; remove it or choose another name\n";
    const std::string RefusedPoints = "Opening Output: out.inc is a file of control points, not an "
                                      "include file; remove it or choose another name\n";
    struct Case {
        const char *Input;  // control points to read
        std::string Before; // the include file's name holds this; "-": no such file
        const char *After;  // and afterwards this; "-": no such file, "=": as before,
                            // "=p": as before, named as control points
    } Cases[] = {
        {"good", "-", "include"},
        {"good", "", "include"},
        {"good", OlderInclude, "include"},
        {"good", Include, "include"},
        {"good", WindowsInclude, "include"},
        {"good", "notes I wrote\n", "="},
        {"good", "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", "=p"},
        {"good", "\xef\xbb\xbf# x y z dx dy dz frames\r\n0 0 0 1 0 0 3 // start\r\n"
                 "1e0 -.5 0 +0 0 0 9\r\n", "=p"},
        {"good", "0 0 0 1 0 0\n", "="},          // too few numbers for a control point
        {"good", "0 0 0 1 0 0 3\nend\n", "="},  // words that are none
        {"good", "0 0 0 1 0 0 3\n1 0 0 0 0 0 9 frames\n", "="},
        {"good", "0 0 0 1 0 0 3\nP2 1 0 0 0 0 0 9\n", "="},
        {"good", "#declare HERMITE_FRAME = frame_number;\n#include \"out.inc\"\n", "="},
        {"good", "// Tragora notes: the camera moves left\n", "="},
        {"good", "// Tragora 1.2\n#declare Ball = 1;\n", "="},
        {"good", "// Tragor", "include"}, // the header cut off
        // Begins as one, but no run of this tool wrote it.
        {"good", "// path\n#switch(HERMITE_FRAME)\n0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", "=p"}, // reads as one
        {"good", "// cuts\n#switch(HERMITE_FRAME)\n    #case (0)\n        #declare Cut = 1;\n", "="},
        {"good", Include + "#declare Ball = 1;\n", "="},
        {"good", Include.substr(0, Include.find("    #case (1)")) + "// my edit\n" +
                     Include.substr(Include.find("    #case (1)")), "="},
        {"good", std::string("\0\0\0", 3), "="},
        {"bad", "-", "-"},
        {"bad", "", ""},
        {"bad", OlderInclude, "failed"},
        {"bad", Include, "failed"},
        {"bad", Failed_Include("Reading Input: no control points"), "failed"},
        {"bad", "notes I wrote\n", "="},
        {"bad", "// Tragora notes\n", "="},
    };
    // A long include file (100 KB) edited by hand near its end.
    Spit(At("in.txt"), Fixture("limits_1000.txt"));
    ASSERT_EQ(Tragora("in.txt long.inc").Status, 1);
    std::string Long = Slurp(At("long.inc"));
    std::string Edited = Long;
    Edited.replace(Edited.find("    #case (990)"), 0, "// my edit\n");
    Spit(At("out.inc"), Edited);
    Outcome Late = Tragora("in.txt out.inc");
    EXPECT_EQ(Late.Err, Refused);
    EXPECT_EQ(Slurp(At("out.inc")), Edited);
    unlink(At("long.inc").c_str());

    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Input << " over "
                                        << testing::PrintToString(c.Before.substr(0, 30)));
        unlink(At("out.inc").c_str());
        if (c.Before != "-")
            Spit(At("out.inc"), c.Before);
        bool Good = std::string(c.Input) == "good";
        // A bad input: an include file, read by mistake as control points.
        Spit(At("in.txt"), Good ? Points : Include);
        Outcome r = Tragora("in.txt out.inc");
        std::string After = c.After;
        if (After == "=" || After == "=p") {
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Err, After == "=p" ? RefusedPoints : Refused);
            EXPECT_EQ(Slurp(At("out.inc")), c.Before);
        } else if (After == "-") {
            EXPECT_EQ(r.Status, 0);
            EXPECT_FALSE(Exists(At("out.inc")));
        } else {
            EXPECT_EQ(r.Status, Good ? 1 : 0);
            EXPECT_EQ(r.Err.empty(), Good) << r.Err;
            EXPECT_EQ(Slurp(At("out.inc")), After == "include"  ? Include
                                            : After == "failed" ? Failed_Include(r.Err)
                                                                : After);
        }
        EXPECT_EQ(Listing(), Exists(At("out.inc")) ? "in.txt out.inc" : "in.txt");
    }

    // A file that cannot be read cannot be told from a note: refused too
    // (as an unprivileged user, for whom the bits hold).
    std::string As = Unprivileged();
    Spit(At("in.txt"), Points);
    if (Tragora("in.txt open.inc", "", As).Status != 1)
        GTEST_SKIP() << "cannot run tragora as an unprivileged user here";
    Spit(At("out.inc"), "notes\n");
    ASSERT_EQ(chmod(At("out.inc").c_str(), 0222), 0);
    Outcome r = Tragora("in.txt out.inc", "", As);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Opening Output: Permission denied\n");
    ASSERT_EQ(chmod(At("out.inc").c_str(), 0644), 0);
    EXPECT_EQ(Slurp(At("out.inc")), "notes\n");

    // An empty file that may be written but not read needs no reading: it
    // is written (in place: a new file could not keep root as its owner).
    Spit(At("empty.inc"), "");
    ASSERT_EQ(chmod(At("empty.inc").c_str(), 0222), 0);
    r = Tragora("in.txt empty.inc", "", As);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    ASSERT_EQ(chmod(At("empty.inc").c_str(), 0644), 0);
    EXPECT_EQ(Slurp(At("empty.inc")), Include);
}

// A write that fails part-way, here at a file size limit, leaves the failed
// run's include in place of the include file, not the first frames of the
// path, and a new name uncreated: the limit's signal does not end the run,
// which cleans up and says so.  Where not even that can be written (a limit
// of 0), the include file is left empty.
TEST_F(CliTest, WriteFailurePartWayEmptiesTheInclude)
{
    Spit(At("path.txt"), Fixture("limits_1000.txt"));
    // dash counts ulimit -f in 512-byte blocks, bash in 1024: 10 or 20 KB.
    for (const char *Limit : {"trap '' XFSZ; ulimit -f 20; ", "ulimit -f 20; "}) {
        SCOPED_TRACE(Limit);
        Spit(At("path.inc"), OlderInclude);
        Outcome r = Tragora("path.txt path.inc", "", Limit);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "Writing Output: File too large\n");
        EXPECT_EQ(Slurp(At("path.inc")), Failed_Include(r.Err));
        r = Tragora("path.txt new.inc", "", Limit);
        EXPECT_EQ(r.Err, "Writing Output: File too large\n");
        EXPECT_EQ(Listing(), "path.inc path.txt");
    }
    Spit(At("path.inc"), OlderInclude);
    Outcome r = Tragora("path.txt path.inc", "", "ulimit -f 0; "); // stderr gets no line either
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(Slurp(At("path.inc")), "");
    EXPECT_EQ(Listing(), "path.inc path.txt");
}

// A full file system: a tmpfs of 16 KB, mounted where the test may (as root).
TEST_F(CliTest, FullFileSystem)
{
    ASSERT_EQ(mkdir(At("small").c_str(), 0755), 0);
    if (geteuid() != 0 || mount("tmpfs", At("small").c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    Spit(At("path.txt"), Fixture("limits_1000.txt"));
    Spit(At("small/path.inc"), OlderInclude);
    Outcome r = Tragora("path.txt small/path.inc");
    Outcome New = Tragora("path.txt small/new.inc");
    std::string Left = Listing("small");
    std::string Failed = Slurp(At("small/path.inc"));
    // Full to the last block: not even the failed run's include fits.
    Spit(At("bad.txt"), "0 0 0 a\n");
    Spit(At("small/path.inc"), OlderInclude);
    Spit(At("small/fill"), std::string(64 * 1024, 'x')); // cut off where the room ends
    Outcome Bad = Tragora("bad.txt small/path.inc");
    std::string Emptied = Slurp(At("small/path.inc"));
    ASSERT_EQ(umount(At("small").c_str()), 0);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Writing Output: No space left on device\n");
    EXPECT_EQ(Failed, Failed_Include(r.Err));
    EXPECT_EQ(New.Err, "Writing Output: No space left on device\n");
    EXPECT_EQ(Left, "path.inc");
    EXPECT_EQ(Bad.Err.rfind("Reading Input: ", 0), 0u) << Bad.Err;
    EXPECT_EQ(Emptied, "");
}

// The last close of the new file, or putting its contents on the disk,
// fails (preloaded): nothing is put in place, the old include is emptied and
// the new file removed.
TEST_F(CliTest, CloseOrSyncFailure)
{
    if (getenv("TRAGORA_EMULATOR") != nullptr)
        GTEST_SKIP() << "a static cross build does not preload";
    Spit(At("path.txt"), Fixture("two_points.txt"));
    struct Case {
        const char *Fault, *Message;
    } Cases[] = {
        {"fclose", "Closing Output: Input/output error\n"},
        {"fsync", "Writing Output: Input/output error\n"},
    };
    for (const Case &c : Cases)
        for (const char *Before : {"-", OlderInclude}) {
            SCOPED_TRACE(testing::Message() << c.Fault << " over " << Before);
            const std::string Preload = std::string("TRAGORA_FAULT=") + c.Fault +
                                        " LD_PRELOAD='" FAULT_FCLOSE
                                        "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
            unlink(At("path.inc").c_str());
            if (std::string(Before) != "-")
                Spit(At("path.inc"), Before);
            Outcome r = Tragora("path.txt path.inc", "", Preload);
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Err, c.Message);
            EXPECT_EQ(Listing(), std::string(Before) != "-" ? "path.inc path.txt" : "path.txt");
            EXPECT_EQ(Slurp(At("path.inc")), "");
        }
}

// Every signal whose default ends the run, arriving while the run waits on
// its input (a FIFO kept open), ends it as the signal does, without the new
// file and with the old include untouched; a SIGHUP ignored by the caller
// (nohup) stays ignored.
TEST_F(CliTest, SignalsLeaveNoNewFile)
{
    ASSERT_EQ(mkfifo(At("in.fifo").c_str(), 0644), 0);
    rlimit NoCore = {0, 0}; // QUIT and XCPU dump core by default: not in Dir
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &NoCore), 0);
    for (int Sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU,
                    SIGVTALRM, SIGPROF}) {
        SCOPED_TRACE(strsignal(Sig));
        Spit(At("out.inc"), OlderInclude);
        pid_t Pid = Start({"in.fifo", "out.inc"});
        int Writer = Feed("in.fifo");
        ASSERT_GE(Writer, 0);
        EXPECT_NE(Await_Name(".out.inc."), "") << Listing();
        kill(Pid, Sig);
        EXPECT_EQ(Finish(Pid), 1000 + Sig);
        close(Writer);
        EXPECT_EQ(Listing(), "in.fifo out.inc");
        EXPECT_EQ(Slurp(At("out.inc")), OlderInclude);
    }

    // qemu-i386 lets even an ignored signal interrupt the read with EINTR,
    // which a kernel never does.
    if (getenv("TRAGORA_EMULATOR") != nullptr)
        return;
    signal(SIGHUP, SIG_IGN); // inherited by the run, as from nohup
    pid_t Pid = Start({"in.fifo", "out.inc"});
    signal(SIGHUP, SIG_DFL);
    int Writer = Feed("in.fifo");
    ASSERT_GE(Writer, 0);
    EXPECT_NE(Await_Name(".out.inc."), "") << Listing();
    kill(Pid, SIGHUP);
    std::string Points = Fixture("two_points.txt");
    EXPECT_EQ(write(Writer, Points.data(), Points.size()), static_cast<ssize_t>(Points.size()));
    close(Writer);
    EXPECT_EQ(Finish(Pid), 1);
    EXPECT_EQ(Slurp(At("out.inc")), Fixture("two_points.inc"));
}

// The name is swapped while the run waits on its input: for a link to
// another file, for another file, for another run's include file.  The run
// never touches what the name now leads to unless it is an include file; a
// failed run leaves its include in the file it opened, a complete one lets
// go of it.
TEST_F(CliTest, NameSwappedDuringTheRun)
{
    ASSERT_EQ(mkfifo(At("in.fifo").c_str(), 0644), 0);
    const char *Good = "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", *Bad = "0 0 0 a\n";
    const std::string Changed = "Replacing Output: out.inc was changed during the run and was not "
                                "written by tragora; it is left as it is\n";
    struct Case {
        const char *Input, *Swap; // out.inc becomes: a "link" to notes.txt, "notes", an
                                  // "include", an "empty" file or a "fifo"
        int Status;
        std::string Err;
        const char *After; // what out.inc holds afterwards: "swap" (as swapped), "new"
    } Cases[] = {
        {Good, "link", 0, Changed, "swap"},
        {Bad, "link", 0, "Reading Input: line 1: tangent x of control point 1 is not a number: \"a\"\n",
         "swap"},
        {Good, "notes", 0, Changed, "swap"},
        {Good, "include", 1, "", "new"},
        {Good, "empty", 1, "", "new"},
        {Good, "fifo", 0, Changed, "swap"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Swap << " " << c.Input);
        Spit(At("out.inc"), OlderInclude);
        Spit(At("notes.txt"), "notes I wrote\n");
        int Opened = open(At("out.inc").c_str(), O_RDONLY); // the file the run opens
        ASSERT_GE(Opened, 0);
        pid_t Pid = Start({"in.fifo", "out.inc"});
        int Writer = Feed("in.fifo");
        ASSERT_GE(Writer, 0);
        EXPECT_NE(Await_Name(".out.inc."), "") << Listing();
        std::string Swap = c.Swap;
        if (Swap == "link")
            ASSERT_EQ(symlink("notes.txt", At("swap").c_str()), 0);
        else if (Swap == "fifo")
            ASSERT_EQ(mkfifo(At("swap").c_str(), 0644), 0);
        else
            Spit(At("swap"), Swap == "notes"   ? "other notes\n"
                             : Swap == "empty" ? ""
                                               : Fixture("three_points.inc"));
        ASSERT_EQ(rename(At("swap").c_str(), At("out.inc").c_str()), 0);
        std::string Swapped = Swap == "fifo" ? "" : Slurp(At("out.inc"));
        EXPECT_EQ(write(Writer, c.Input, strlen(c.Input)), static_cast<ssize_t>(strlen(c.Input)));
        close(Writer);
        EXPECT_EQ(Finish(Pid), c.Status);
        EXPECT_EQ(Slurp(At(".stderr")), c.Err);
        EXPECT_EQ(Slurp(At("notes.txt")), "notes I wrote\n");
        struct stat st;
        ASSERT_EQ(lstat(At("out.inc").c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), Swap == "link");
        EXPECT_EQ(S_ISFIFO(st.st_mode), Swap == "fifo");
        if (Swap != "fifo") {
            EXPECT_EQ(Slurp(At("out.inc")),
                      std::string(c.After) == "new" ? Fixture("two_points.inc") : Swapped);
        }
        std::string Held(1000, '\0');
        Held.resize(std::max<ssize_t>(0, pread(Opened, &Held[0], Held.size(), 0)));
        EXPECT_EQ(Held, c.Status == 1 ? OlderInclude : Failed_Include(c.Err));
        close(Opened);
        EXPECT_EQ(Listing(), "in.fifo notes.txt out.inc");
        unlink(At("out.inc").c_str());
    }
}

// Many runs on one include file at once leave one whole include file and no
// new file; each run reports success.
TEST_F(CliTest, ConcurrentRuns)
{
    Check_Runs_At_Once(false, "out.inc", "a.txt b.txt out.inc");
}

// A scene reading the include file while it is rewritten again and again
// sees the whole of one version or the other, never a part; written in
// place (the file has a second name), it may see a part of one, but never
// an empty file.
TEST_F(CliTest, ReaderDuringRewrites)
{
    Spit(At("a.txt"), Fixture("two_points.txt"));
    Spit(At("b.txt"), Fixture("limits_1000.txt"));
    ASSERT_EQ(Tragora("a.txt out.inc").Status, 1);
    std::string A = Slurp(At("out.inc"));
    ASSERT_EQ(Tragora("b.txt out.inc").Status, 1);
    std::string B = Slurp(At("out.inc"));
    for (bool InPlace : {false, true}) {
        SCOPED_TRACE(InPlace ? "in place" : "replaced");
        if (InPlace) {
            ASSERT_EQ(link(At("out.inc").c_str(), At("link.inc").c_str()), 0);
        }
        std::string Loop = "cd '" + Dir + "' && for i in $(seq 40); do for f in a.txt b.txt; do " +
                           Emulator() + "'" TRAGORA_BIN "' $f out.inc; [ $? = 1 ] || exit 1; done; done";
        pid_t Writer = fork();
        ASSERT_GE(Writer, 0);
        if (Writer == 0) {
            execl("/bin/sh", "sh", "-c", Loop.c_str(), static_cast<char *>(nullptr));
            _exit(99);
        }
        int Reads = 0, Partial = 0, Empty = 0, Raw = 0;
        while (waitpid(Writer, &Raw, WNOHANG) == 0 && Reads < 100000) {
            std::string Now = Slurp(At("out.inc"));
            Reads++;
            Partial += Now != A && Now != B;
            Empty += Now.empty();
        }
        if (Reads == 100000)
            waitpid(Writer, &Raw, 0);
        EXPECT_TRUE(WIFEXITED(Raw) && WEXITSTATUS(Raw) == 0) << Raw; // every run complete
        EXPECT_GT(Reads, 0);
        EXPECT_EQ(Empty, 0) << "of " << Reads << " reads";
        if (!InPlace) {
            EXPECT_EQ(Partial, 0) << "of " << Reads << " reads";
        }
        EXPECT_EQ(Listing(), InPlace ? "a.txt b.txt link.inc out.inc" : "a.txt b.txt out.inc");
    }
}

// The include file keeps its permission bits, owner, links and hard links;
// a new one gets the bits the umask leaves.
TEST_F(CliTest, ModesOwnersAndLinksAreKept)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    std::string Include = Fixture("two_points.inc");
    auto Stat = [&](const std::string &Name) {
        struct stat st;
        memset(&st, 0, sizeof st);
        EXPECT_EQ(lstat(At(Name).c_str(), &st), 0) << Name;
        return st;
    };

    EXPECT_EQ(Tragora("path.txt new.inc", "", "umask 027; ").Status, 1);
    EXPECT_EQ(Stat("new.inc").st_mode & 07777, 0640u);

    // All twelve bits, the set-group-ID bit included.
    Spit(At("kept.inc"), OlderInclude);
    ASSERT_EQ(chmod(At("kept.inc").c_str(), 02604), 0);
    EXPECT_EQ(Tragora("path.txt kept.inc").Status, 1);
    EXPECT_EQ(Stat("kept.inc").st_mode & 07777, 02604u);
    EXPECT_EQ(Slurp(At("kept.inc")), Include);

    // A link stays a link; the file it leads to (in another folder) is
    // replaced, with its new file made beside it.  A dangling link gets its
    // file.
    ASSERT_EQ(mkdir(At("sub").c_str(), 0755), 0);
    Spit(At("sub/real.inc"), OlderInclude);
    ASSERT_EQ(symlink("sub/real.inc", At("link.inc").c_str()), 0);
    ASSERT_EQ(symlink("link.inc", At("link2.inc").c_str()), 0);
    ASSERT_EQ(symlink("made.inc", At("sub/dangling.inc").c_str()), 0);
    for (const char *Name : {"link.inc", "link2.inc", "sub/dangling.inc"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Tragora(std::string("path.txt ") + Name).Status, 1);
        EXPECT_TRUE(S_ISLNK(Stat(Name).st_mode));
        EXPECT_EQ(Slurp(At(Name)), Include);
    }
    EXPECT_EQ(Slurp(At("sub/made.inc")), Include);
    EXPECT_EQ(Listing("sub"), "dangling.inc made.inc real.inc");

    // A hard link: both names stay one file, written in place, and emptied
    // first: no tail of a longer include is left behind.
    Spit(At("hard.inc"), Fixture("three_points.inc"));
    ASSERT_EQ(link(At("hard.inc").c_str(), At("hard2.inc").c_str()), 0);
    ino_t Inode = Stat("hard.inc").st_ino;
    EXPECT_EQ(Tragora("path.txt hard.inc").Status, 1);
    EXPECT_EQ(Stat("hard.inc").st_ino, Inode);
    EXPECT_EQ(Slurp(At("hard2.inc")), Include);

    // As root, another user's include file keeps its owner and group, and
    // one of the run's own user keeps a group that is not the run's.
    if (geteuid() == 0) {
        struct {
            uid_t Owner;
            gid_t Group;
        } Owners[] = {{65534, 65534}, {geteuid(), 65534}};
        for (const auto &o : Owners) {
            SCOPED_TRACE(testing::Message() << o.Owner << ":" << o.Group);
            Spit(At("theirs.inc"), OlderInclude);
            ASSERT_EQ(chown(At("theirs.inc").c_str(), o.Owner, o.Group), 0);
            EXPECT_EQ(Tragora("path.txt theirs.inc").Status, 1);
            EXPECT_EQ(Stat("theirs.inc").st_uid, o.Owner);
            EXPECT_EQ(Stat("theirs.inc").st_gid, o.Group);
            EXPECT_EQ(Slurp(At("theirs.inc")), Include);
        }
    }
}

// Where the folder refuses a new file but the include file may be written
// (or is another user's, whose owner a new file could not keep), it is
// written in place; a failed run leaves its include there too.
TEST_F(CliTest, InPlaceWhereTheFolderRefusesNewFiles)
{
    std::string As = Unprivileged();
    Spit(At("path.txt"), Fixture("two_points.txt"));
    if (Tragora("path.txt open.inc", "", As).Status != 1)
        GTEST_SKIP() << "cannot run tragora as an unprivileged user here";
    ASSERT_EQ(mkdir(At("shut").c_str(), 0755), 0);
    Spit(At("shut/path.inc"), OlderInclude);
    ASSERT_EQ(chmod(At("shut/path.inc").c_str(), 0666), 0);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(At("shut").c_str(), 0555), 0);
    }
    Spit(At("bad.txt"), "0 0 0 a\n");
    for (const char *Name : {"shut/path.inc", "shared.inc"}) { // Dir is open to all
        SCOPED_TRACE(Name);
        if (std::string(Name) == "shared.inc") {
            Spit(At(Name), OlderInclude);
            ASSERT_EQ(chmod(At(Name).c_str(), 0666), 0);
            if (geteuid() != 0)
                continue; // no other user's file to try
        }
        Outcome r = Tragora(std::string("path.txt ") + Name, "", As);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(Slurp(At(Name)), Fixture("two_points.inc"));
        r = Tragora(std::string("bad.txt ") + Name, "", As);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(Slurp(At(Name)), Failed_Include(r.Err));
        struct stat st;
        ASSERT_EQ(stat(At(Name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, geteuid());
    }
    EXPECT_EQ(Listing("shut"), "path.inc");
    EXPECT_EQ(Tragora("path.txt shut/new.inc", "", As).Err, "Opening Output: Permission denied\n");
}

// Sets a file under /proc/sys (a kernel setting) for one test and puts the
// old value back at its end.
class KernelSetting {
public:
    explicit KernelSetting(const char *Path) : Path(Path) { Old = Slurp(Path); }
    ~KernelSetting()
    {
        if (Changed)
            Write(Old);
    }
    // False when the setting cannot be read or written here.
    bool Set(const std::string &Value)
    {
        if (Old.empty() || !Write(Value + "\n"))
            return false;
        Changed = true;
        return Slurp(Path) == Value + "\n";
    }

private:
    bool Write(const std::string &Value)
    {
        FILE *f = fopen(Path, "w");
        if (f == nullptr)
            return false;
        bool Ok = fputs(Value.c_str(), f) >= 0;
        return fclose(f) == 0 && Ok;
    }
    const char *Path;
    std::string Old;
    bool Changed = false;
};

// In a sticky folder open to all (as /tmp is), with the kernel's protection
// of such folders on (fs.protected_symlinks), a link is followed only when
// it belongs to the running user or to the folder's owner; a refused link
// fails as open(2) would, and nothing it leads to is made, written or
// emptied.  With the protection off, every link is followed.
TEST_F(CliTest, LinksInStickyFoldersAreFollowedAsTheKernelWould)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links of other users, and the kernel setting, need root";
    KernelSetting Protection("/proc/sys/fs/protected_symlinks");
    if (!Protection.Set("1"))
        GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "0 0 0 a\n");
    std::string Include = Fixture("two_points.inc");
    ASSERT_EQ(mkdir(At("private").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(At("shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod(At("shared").c_str(), 01777), 0);
    ASSERT_EQ(chown(At("shared").c_str(), 65534, 65534), 0); // the folder's owner: nobody
    ASSERT_EQ(mkdir(At("open").c_str(), 0777), 0);
    ASSERT_EQ(chmod(At("open").c_str(), 0777), 0); // open to all, not sticky
    const uid_t Daemon = 1, Nobody = 65534, Root = 0;
    struct Case {
        const char *Link, *To;
        uid_t Owner;         // of the link
        const char *File;    // the file it leads to in the end
        const char *Before;  // what that file holds; "-": none
        const char *Input;   // "path.txt" or "bad.txt"
        bool Followed;
    } Cases[] = {
        {"shared/theirs-new.inc", "../private/a.inc", Daemon, "private/a.inc", "-", "path.txt", false},
        {"shared/theirs-empty.inc", "../private/b.inc", Daemon, "private/b.inc", "", "path.txt",
         false},
        {"shared/theirs-old.inc", "../private/c.inc", Daemon, "private/c.inc", OlderInclude,
         "bad.txt", false},
        {"shared/theirs-dangling.inc", "../private/d.inc", Daemon, "private/d.inc", "-", "bad.txt",
         false},
        {"shared/owners.inc", "../private/e.inc", Nobody, "private/e.inc", OlderInclude, "path.txt",
         true},
        {"shared/mine.inc", "../private/f.inc", Root, "private/f.inc", "", "path.txt", true},
        {"open/theirs.inc", "../private/g.inc", Daemon, "private/g.inc", OlderInclude, "path.txt",
         true},
        // A chain: the running user's link to another user's.
        {"shared/via.inc", "theirs-new.inc", Root, "private/a.inc", "-", "path.txt", false},
        // Another user's link to a link out of the sticky folder.
        {"shared/first.inc", "../open/second.inc", Daemon, "private/h.inc", "-", "path.txt", false},
    };
    ASSERT_EQ(symlink("../private/h.inc", At("open/second.inc").c_str()), 0);
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Link);
        std::string Link = At(c.Link);
        std::string File = At(c.File);
        if (std::string(c.Before) != "-")
            Spit(File, c.Before);
        ASSERT_EQ(symlink(c.To, Link.c_str()), 0);
        ASSERT_EQ(lchown(Link.c_str(), c.Owner, c.Owner), 0);
        // What the kernel itself does with the link.
        int fd = open(Link.c_str(), O_RDONLY);
        bool KernelFollows = fd >= 0 || errno != EACCES;
        if (fd >= 0)
            close(fd);
        EXPECT_EQ(KernelFollows, c.Followed);

        Outcome r = Tragora(std::string(c.Input) + " " + c.Link);
        struct stat st;
        ASSERT_EQ(lstat(Link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        bool Good = std::string(c.Input) == "path.txt";
        if (c.Followed) {
            EXPECT_EQ(r.Status, Good ? 1 : 0);
            EXPECT_EQ(r.Err.empty(), Good) << r.Err;
            EXPECT_EQ(Slurp(File), Good ? Include : "");
        } else {
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(r.Err, "Opening Output: Permission denied\n");
            EXPECT_EQ(Exists(File), std::string(c.Before) != "-");
            if (std::string(c.Before) != "-") {
                EXPECT_EQ(Slurp(File), c.Before);
            }
        }
    }
    EXPECT_EQ(Listing("private"), "b.inc c.inc e.inc f.inc g.inc");

    // With the protection off the kernel follows another user's link, and so
    // does the run.
    ASSERT_TRUE(Protection.Set("0"));
    Outcome r = Tragora("bad.txt shared/theirs-dangling.inc"); // followed: no new name on failure
    EXPECT_EQ(r.Status, 0);
    EXPECT_FALSE(Exists(At("private/d.inc")));
    r = Tragora("path.txt shared/theirs-new.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("private/a.inc")), Include);
}

// Reads the extended attribute Name of Path: its bytes, or "-" when it has
// none.
std::string Attribute(const std::string &Path, const char *Name)
{
    char Value[4096];
    ssize_t n = getxattr(Path.c_str(), Name, Value, sizeof Value);
    return n < 0 ? "-" : std::string(Value, static_cast<size_t>(n));
}

// A replaced include file keeps its ACL and extended attributes, and no one
// gains access: a group that could only read still only reads.  A default
// ACL of the folder is not put on a file that had no ACL.  The set-user-ID
// and set-group-ID bits stay also when the file's own unprivileged owner
// runs it (writing clears them).
TEST_F(CliTest, AclsAttributesAndSetIdBitsAreKept)
{
    if (system("command -v setfacl >/dev/null") != 0)
        GTEST_SKIP() << "setfacl is not installed (Debian package acl)";
    Spit(At("path.txt"), Fixture("two_points.txt"));
    std::string Include = Fixture("two_points.inc");
    auto Mode = [&](const std::string &Name) {
        struct stat st;
        EXPECT_EQ(stat(At(Name).c_str(), &st), 0);
        return st.st_mode & 07777;
    };

    Spit(At("acl.inc"), OlderInclude);
    ASSERT_EQ(chmod(At("acl.inc").c_str(), 0640), 0);
    std::string Cmd = "cd '" + Dir + "' && setfacl -m u:nobody:rw acl.inc";
    if (system(Cmd.c_str()) != 0)
        GTEST_SKIP() << "this file system takes no ACLs";
    ASSERT_EQ(setxattr(At("acl.inc").c_str(), "user.scene", "shot 12", 7, 0), 0);
    std::string Acl = Attribute(At("acl.inc"), "system.posix_acl_access");
    ASSERT_NE(Acl, "-");
    mode_t Before = Mode("acl.inc"); // the group bits are the ACL's mask: 0660
    Outcome r = Tragora("path.txt acl.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("acl.inc")), Include);
    EXPECT_EQ(Attribute(At("acl.inc"), "system.posix_acl_access"), Acl);
    EXPECT_EQ(Attribute(At("acl.inc"), "user.scene"), "shot 12");
    EXPECT_EQ(Mode("acl.inc"), Before);

    // Where the ACL cannot be given to a new file (here a preloaded
    // fsetxattr refuses it), the file is written in place and keeps it.
    if (getenv("TRAGORA_EMULATOR") == nullptr) {
        struct stat Was;
        ASSERT_EQ(stat(At("acl.inc").c_str(), &Was), 0);
        Spit(At("path3.txt"), Fixture("three_points.txt"));
        r = Tragora("path3.txt acl.inc", "",
                    "TRAGORA_FAULT=fsetxattr LD_PRELOAD='" FAULT_FCLOSE
                    "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ");
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(Slurp(At("acl.inc")), Fixture("three_points.inc"));
        struct stat Now;
        ASSERT_EQ(stat(At("acl.inc").c_str(), &Now), 0);
        EXPECT_EQ(Now.st_ino, Was.st_ino); // in place
        EXPECT_EQ(Attribute(At("acl.inc"), "system.posix_acl_access"), Acl);
        EXPECT_EQ(Attribute(At("acl.inc"), "user.scene"), "shot 12");
        EXPECT_EQ(Mode("acl.inc"), Before);
        unlink(At("path3.txt").c_str());
    }

    // A folder whose default ACL lets nobody write: an include without an
    // ACL stays without one.
    ASSERT_EQ(mkdir(At("dflt").c_str(), 0755), 0);
    Cmd = "cd '" + Dir + "' && setfacl -d -m u:nobody:rw dflt";
    ASSERT_EQ(system(Cmd.c_str()), 0);
    Spit(At("dflt/plain.inc"), OlderInclude);
    Cmd = "cd '" + Dir + "' && setfacl -b dflt/plain.inc && chmod 0644 dflt/plain.inc";
    ASSERT_EQ(system(Cmd.c_str()), 0);
    r = Tragora("path.txt dflt/plain.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("dflt/plain.inc")), Include);
    EXPECT_EQ(Attribute(At("dflt/plain.inc"), "system.posix_acl_access"), "-");
    EXPECT_EQ(Mode("dflt/plain.inc"), 0644u);
    EXPECT_EQ(Listing("dflt"), "plain.inc");

    // The owner's run, unprivileged.
    std::string As = Unprivileged();
    if (As.empty())
        GTEST_SKIP() << "the unprivileged owner's run needs root to set up";
    Spit(At("own.inc"), OlderInclude);
    ASSERT_EQ(chown(At("own.inc").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(At("own.inc").c_str(), 06754), 0);
    r = Tragora("path.txt own.inc", "", As);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("own.inc")), Include);
    EXPECT_EQ(Mode("own.inc"), 06754u);
    // Written in place (it has a second name), likewise.
    Spit(At("own.inc"), OlderInclude);
    ASSERT_EQ(link(At("own.inc").c_str(), At("own2.inc").c_str()), 0);
    ASSERT_EQ(chmod(At("own.inc").c_str(), 06754), 0);
    r = Tragora("path.txt own.inc", "", As);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Slurp(At("own2.inc")), Include);
    EXPECT_EQ(Mode("own2.inc"), 06754u);
}

// True when Text is valid UTF-8.
bool Valid_Utf8(const std::string &Text)
{
    for (size_t i = 0; i < Text.size();) {
        unsigned char c = static_cast<unsigned char>(Text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > Text.size())
            return false;
        for (size_t k = 1; k < n; k++)
            if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Repeats Text n times.
std::string Times(const std::string &Text, int n)
{
    std::string All;
    for (int k = 0; k < n; k++)
        All += Text;
    return All;
}

// The hidden file of a long name fits in 255 bytes, begins with as much of
// the name's first 100 bytes as fits whole, and never cuts a letter of UTF-8 in two (file
// systems that want valid UTF-8 refuse such a name).
TEST_F(CliTest, HiddenNamesOfLongNames)
{
    ASSERT_EQ(mkfifo(At("in.fifo").c_str(), 0644), 0);
    std::string Points = Fixture("two_points.txt");
    const std::string Names[] = {
        std::string(100, 'a') + ".inc", std::string(244, 'b') + ".inc",
        std::string(246, 'c') + ".inc", std::string(250, 'd') + ".inc",
        Times("ł", 125) + ".inc", "x" + Times("ł", 124) + ".inc",
        Times("路", 83) + ".inc", "x" + Times("路", 83) + ".inc", "xy" + Times("路", 82) + ".inc",
        Times("😀", 62) + ".inc", "x" + Times("😀", 62) + ".inc", "xy" + Times("😀", 62) + ".inc",
    };
    for (const std::string &Name : Names) {
        SCOPED_TRACE(testing::Message() << Name.size() << " bytes: " << Name.substr(0, 8));
        pid_t Pid = Start({"in.fifo", Name});
        int Writer = Feed("in.fifo");
        ASSERT_GE(Writer, 0);
        std::string Hidden = Await_Name("." + Name.substr(0, 1));
        ASSERT_GT(Hidden.size(), 8u);
        EXPECT_LE(Hidden.size(), 255u);
        EXPECT_TRUE(Valid_Utf8(Hidden)) << testing::PrintToString(Hidden);
        size_t Kept = Hidden.size() - 8; // without the dot and the dot and six characters
        EXPECT_GE(Kept, std::min<size_t>(Name.size(), 97));
        EXPECT_LE(Kept, 100u);
        EXPECT_EQ(Hidden.substr(1, Kept), Name.substr(0, Kept));
        EXPECT_EQ(write(Writer, Points.data(), Points.size()), static_cast<ssize_t>(Points.size()));
        close(Writer);
        EXPECT_EQ(Finish(Pid), 1);
        EXPECT_EQ(Slurp(At(Name)), Fixture("two_points.inc"));
        unlink(At(Name).c_str());
    }
}

// The hidden file's name comes from the system's randomness: runs with the
// address space laid out the same every time (setarch -R, a debugger) still
// choose different names.  With that randomness stuck at one value (a
// preloaded getrandom), or failing, every retry still takes another name, so
// that a file left by a killed run costs a retry and no more.
TEST_F(CliTest, HiddenNamesAreRandom)
{
    ASSERT_EQ(mkfifo(At("in.fifo").c_str(), 0644), 0);
    Spit(At("path.txt"), Fixture("two_points.txt"));
    ASSERT_EQ(mkdir(At("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(At("b").c_str(), 0755), 0);

    // Starts a run on the FIFO that writes Folder/out.inc, waits for its
    // hidden file, kills the run and gives the hidden file's name.
    auto Killed_Run = [&](const std::string &Folder, const std::vector<std::string> &Before) {
        pid_t Pid = Start({"in.fifo", Folder + "/out.inc"}, Before);
        int Writer = Feed("in.fifo");
        std::string Hidden = Await_Name(".out.inc.", Folder);
        kill(Pid, SIGKILL);
        Finish(Pid);
        if (Writer >= 0)
            close(Writer);
        return Hidden;
    };
    if (system("setarch -R true") == 0) {
        std::string A = Killed_Run("a", {"setarch", "-R"});
        std::string B = Killed_Run("b", {"setarch", "-R"});
        EXPECT_NE(A, "");
        EXPECT_NE(A, B);
    }

    if (getenv("TRAGORA_EMULATOR") != nullptr)
        return; // a static cross build does not preload
    for (const char *Fault : {"getrandom_stuck", "getrandom"}) {
        SCOPED_TRACE(Fault);
        ASSERT_EQ(mkdir(At(Fault).c_str(), 0755), 0);
        setenv("TRAGORA_FAULT", Fault, 1);
        setenv("LD_PRELOAD", FAULT_FCLOSE, 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        std::string Left = Killed_Run(Fault, {});
        std::string Out = std::string(Fault) + "/out.inc";
        pid_t Pid = Start({"path.txt", Out});
        unsetenv("TRAGORA_FAULT");
        unsetenv("LD_PRELOAD");
        unsetenv("ASAN_OPTIONS");
        EXPECT_NE(Left, "");
        EXPECT_EQ(Finish(Pid), 1);
        EXPECT_EQ(Slurp(At(".stderr")), "");
        EXPECT_EQ(Slurp(At(Out)), Fixture("two_points.inc"));
        EXPECT_EQ(Listing(Fault), Left + " out.inc");
    }
}

// The file is swapped between the look at the name and its opening (here by
// a preloaded open, as another program could at that moment): what is
// opened is checked to be what was looked at, and judged again when it is
// not.  A FIFO swapped for notes does not get the include written over the
// notes' first bytes; a FIFO swapped in for an include file is written as
// the FIFO it now is, not read as a file and replaced.
TEST_F(CliTest, FileSwappedAsItIsOpened)
{
    if (getenv("TRAGORA_EMULATOR") != nullptr)
        GTEST_SKIP() << "a static cross build does not preload";
    Spit(At("path.txt"), Fixture("two_points.txt"));
    const std::string Notes = "notes I wrote, longer than nothing at all\n";
    struct Case {
        const char *From, *To; // From is put in To's place as To is opened
        bool FifoFrom;         // From is a FIFO (read here), else the notes
        bool FifoTo;           // To is a FIFO, else an older include
        int Status;
        const char *Err;
        std::string Out; // what comes out of To afterwards
    } Cases[] = {
        {"notes.txt", "out.fifo", false, true, 0,
         "Opening Output: out.fifo was not written by tragora; remove it or choose another "
         "name\n",
         Notes},
        {"pipe.fifo", "out.inc", true, false, 1, "", Fixture("two_points.inc")},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.To);
        if (c.FifoTo)
            ASSERT_EQ(mkfifo(At(c.To).c_str(), 0644), 0);
        else
            Spit(At(c.To), Fixture("three_points.inc"));
        int Reader = -1; // of From, opened first so that a writer need not wait
        if (c.FifoFrom) {
            ASSERT_EQ(mkfifo(At(c.From).c_str(), 0644), 0);
            Reader = open(At(c.From).c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(Reader, 0);
        } else {
            Spit(At(c.From), Notes);
        }
        const std::string Preload = std::string("TRAGORA_FAULT=swap TRAGORA_SWAP_FROM=") + c.From +
                                    " TRAGORA_SWAP_TO=" + c.To + " LD_PRELOAD='" FAULT_FCLOSE
                                    "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
        Outcome r = Tragora(std::string("path.txt ") + c.To, "", Preload);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
        struct stat St;
        ASSERT_EQ(lstat(At(c.To).c_str(), &St), 0);
        EXPECT_EQ(S_ISFIFO(St.st_mode), c.FifoFrom);
        std::string Out;
        if (c.FifoFrom) {
            char Buf[4096];
            ssize_t n;
            while ((n = read(Reader, Buf, sizeof Buf)) > 0)
                Out.append(Buf, static_cast<size_t>(n));
            close(Reader);
        } else {
            Out = Slurp(At(c.To));
        }
        EXPECT_EQ(Out, c.Out);
        EXPECT_EQ(Listing(), std::string(c.To) + " path.txt");
        unlink(At(c.To).c_str());
    }
}

// The first line of an include file while it is written in place,
// padded to the length of the header line that is written last.
std::string Mark_Line()
{
    std::string Mark = "#error \"tragora: being written, or cut off while written\"";
    std::string Header = Fixture("two_points.inc");
    return Mark + std::string(Header.find('\n') - Mark.size(), ' ') + "\n";
}

// Faults while an include file with a second name (a hard link) is written
// in place: a late close error is a failure; a write that fails part way
// leaves the failed run's include (an empty file stays empty); a kill leaves
// a file that stops a render and that the next run takes for its own; a
// SIGTERM waits until the copy is whole.
TEST_F(CliTest, InPlaceWriteFaults)
{
    if (getenv("TRAGORA_EMULATOR") != nullptr)
        GTEST_SKIP() << "a static cross build does not preload";
    Spit(At("path.txt"), Fixture("limits_1000.txt")); // written in two blocks and more
    ASSERT_EQ(Tragora("path.txt whole.inc").Status, 1);
    std::string Whole = Slurp(At("whole.inc"));
    unlink(At("whole.inc").c_str());
    struct Case {
        const char *Fault;
        std::string Before;
        int Status; // 1009: killed
        std::string Err, After; // After "mark": the mark and the start of Whole
    } Cases[] = {
        {"close", OlderInclude, 0,
         "Closing Output: Input/output error; closing out.inc: Input/output error\n",
         Failed_Include("Closing Output: Input/output error")},
        {"nospace", OlderInclude, 0, "Writing Output: No space left on device\n",
         Failed_Include("Writing Output: No space left on device")},
        {"nospace", "", 0, "Writing Output: No space left on device\n", ""},
        {"kill", OlderInclude, 1009, "", "mark"},
        {"term", OlderInclude, 1015, "", Whole},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Fault << " over " << c.Before.size() << " bytes");
        Spit(At("out.inc"), c.Before);
        unlink(At("link.inc").c_str());
        ASSERT_EQ(link(At("out.inc").c_str(), At("link.inc").c_str()), 0);
        const char *Asan = getenv("ASAN_OPTIONS");
        std::string Kept = Asan != nullptr ? Asan : "";
        setenv("TRAGORA_FAULT", c.Fault, 1);
        setenv("LD_PRELOAD", FAULT_FCLOSE, 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        pid_t Pid = Start({"path.txt", "out.inc"});
        unsetenv("LD_PRELOAD");
        unsetenv("TRAGORA_FAULT");
        if (Asan != nullptr)
            setenv("ASAN_OPTIONS", Kept.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        EXPECT_EQ(Finish(Pid), c.Status);
        EXPECT_EQ(Slurp(At(".stderr")), c.Err);
        std::string After = Slurp(At("link.inc"));
        const std::string InPlaceMarkLine = Mark_Line();
        if (c.After == "mark") {
            EXPECT_EQ(After.substr(0, InPlaceMarkLine.size()), InPlaceMarkLine);
            EXPECT_EQ(After.substr(InPlaceMarkLine.size()),
                      Whole.substr(InPlaceMarkLine.size(), After.size() - InPlaceMarkLine.size()));
            EXPECT_LT(After.size(), Whole.size());
            Outcome Next = Tragora("path.txt out.inc");
            EXPECT_EQ(Next.Status, 1) << Next.Err;
            EXPECT_EQ(Slurp(At("link.inc")), Whole);
        } else {
            EXPECT_EQ(After, c.After);
        }
        EXPECT_EQ(Listing(), "link.inc out.inc path.txt");
    }
}

// True when Text begins with the line that stands for an include file's
// header while it is written in place (the mark, its blanks, and a line end
// or as much of one as the file holds), followed by the start of Old or of
// New, each without its first line.
bool Marked_Then(const std::string &Text, const std::string &Old, const std::string &New)
{
    const std::string Mark = "#error \"tragora: being written, or cut off while written\"";
    if (Text.compare(0, Mark.size(), Mark) != 0)
        return false;
    size_t At = Text.find_first_not_of(' ', Mark.size());
    if (At == std::string::npos)
        return true;
    At += Text.compare(At, 1, "\r") == 0;
    At += Text.compare(At, 1, "\n") == 0;
    std::string Rest = Text.substr(At);
    for (const std::string &File : {Old, New}) {
        size_t Eol = File.find('\n');
        if (Eol != std::string::npos && File.compare(Eol + 1, Rest.size(), Rest) == 0)
            return true;
    }
    return false;
}

// A kill at each change of an include file that is written in place (the
// mark over the old first line, the cut to that line, the mark made as long
// as the new first line, each block of the rest, the first line) leaves the
// old file whole or a file that begins with the mark, followed by the rest
// of the old file or the start of the new one: never an empty file.  The
// next run takes it for its own.  So too for a preview scene, whose first
// line, which names the input, grows or shrinks.
TEST_F(CliTest, KillAtEachChangeOfACopyInPlace)
{
    if (getenv("TRAGORA_EMULATOR") != nullptr)
        GTEST_SKIP() << "a static cross build does not preload";
    Spit(At("path.txt"), Fixture("limits_1000.txt")); // written in two blocks and more
    Spit(At("a.txt"), Fixture("two_points.txt"));
    Spit(At("a_longer_name.txt"), Fixture("two_points.txt"));
    // What Program writes for Args into out.inc, as a new file.
    auto Written = [this](const char *Program, const std::string &Args) {
        EXPECT_EQ(Run_Program(Program, Args + " out.inc", "", "", "</dev/null >/dev/null").Status, 1);
        std::string Text = Slurp(At("out.inc"));
        unlink(At("out.inc").c_str());
        return Text;
    };
    std::string Crlf;
    for (char c : std::string(OlderInclude))
        Crlf += c == '\n' ? "\r\n" : std::string(1, c);
    const char *Preview = PREVIEW_BIN;
    std::string Scene = Written(Preview, "a.txt");
    std::string MarkOnly = "#error \"tragora: being written, or cut off while written\"";
    MarkOnly += std::string(Scene.find('\n') - MarkOnly.size(), ' ') + "\n";
    struct Case {
        const char *Why;
        const char *Program;
        const char *Input;
        std::string Before;
        int Changes; // at least, in a complete copy
    } Cases[] = {
        // The mark, the cut, two blocks of the rest and the first line.
        {"an include", TRAGORA_BIN, "path.txt", OlderInclude, 5},
        // ... and the mark made shorter.
        {"an include with CR LF line ends, its first line one byte longer", TRAGORA_BIN,
         "path.txt", Crlf, 6},
        {"a failed run's include", TRAGORA_BIN, "path.txt",
         Failed_Include("Reading Input: no control points"), 5},
        {"a longer include, which the cut must shorten", TRAGORA_BIN, "path.txt",
         Written(TRAGORA_BIN, "--motion path.txt"), 5},
        {"an empty file", TRAGORA_BIN, "path.txt", "", 5},
        // The mark, the cut, the mark made longer or shorter, one block of
        // the rest, the first line.
        {"a scene, its first line growing", Preview, "a_longer_name.txt", Scene, 5},
        {"a scene, its first line shrinking", Preview, "a.txt",
         Written(Preview, "a_longer_name.txt"), 5},
        // A scene cut off after its mark (no more to cut: the file must not
        // grow at the cut).
        {"a scene of its mark alone, its first line growing", Preview, "a_longer_name.txt",
         MarkOnly, 5},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        unlink(At("out.inc").c_str());
        unlink(At("link.inc").c_str());
        std::string Whole = Written(c.Program, c.Input);
        int Kills = 0;
        for (int Change = 1;; Change++) {
            SCOPED_TRACE(Change);
            ASSERT_LT(Change, 50);
            Spit(At("out.inc"), c.Before);
            unlink(At("link.inc").c_str());
            ASSERT_EQ(link(At("out.inc").c_str(), At("link.inc").c_str()), 0);
            std::string Faulty = "TRAGORA_FAULT=kill_at TRAGORA_FAULT_AT=" + std::to_string(Change) +
                                 " LD_PRELOAD='" FAULT_FCLOSE "'" +
                                 " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";
            int Status = Run_Program(c.Program, std::string(c.Input) + " out.inc", "",
                                     "exec env " + Faulty + " ", "</dev/null >/dev/null 2>.stderr")
                             .Status;
            std::string After = Slurp(At("link.inc"));
            if (Status == 1) { // no change left to kill it at
                EXPECT_TRUE(After == Whole);
                break;
            }
            Kills++;
            EXPECT_EQ(Status, -1) << Slurp(At(".stderr")); // killed
            EXPECT_TRUE(After == c.Before || Marked_Then(After, c.Before, Whole))
                << testing::PrintToString(After.substr(0, 300));
            EXPECT_TRUE(!After.empty() || Change == 1);
            Outcome Next = Run_Program(c.Program, std::string(c.Input) + " out.inc", "", "",
                                       "</dev/null >/dev/null 2>.stderr");
            EXPECT_EQ(Next.Status, 1) << Next.Err;
            EXPECT_TRUE(Slurp(At("link.inc")) == Whole);
        }
        EXPECT_GE(Kills, c.Changes);
        EXPECT_EQ(Listing(), "a.txt a_longer_name.txt link.inc out.inc path.txt");
    }
}

// While another program holds the lock of an include file written in place,
// a run waits a few seconds and then fails, leaving the file as it is.
TEST_F(CliTest, LockedIncludeFile)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "0 0 0 a\n");
    Spit(At("out.inc"), OlderInclude);
    ASSERT_EQ(link(At("out.inc").c_str(), At("link.inc").c_str()), 0);
    int Held = open(At("out.inc").c_str(), O_RDONLY);
    ASSERT_GE(Held, 0);
    ASSERT_EQ(flock(Held, LOCK_EX), 0);
    Outcome r = Tragora("path.txt out.inc");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Writing Output: another program holds a lock on out.inc; gave up after 5 "
                     "seconds\n");
    r = Tragora("bad.txt out.inc");
    EXPECT_EQ(r.Err, "Reading Input: line 1: tangent x of control point 1 is not a number: "
                     "\"a\"; out.inc is left as it is: another program holds a lock on it\n");
    EXPECT_EQ(Slurp(At("out.inc")), OlderInclude);
    close(Held);
    r = Tragora("path.txt out.inc");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Slurp(At("link.inc")), Fixture("two_points.inc"));
}

// A file that does not look like the run's own while another program holds
// its lock (another run caught in the middle of writing it in place) is
// looked at again once the lock is let go, and refused only if it still
// does not look like its own.
TEST_F(CliTest, FileLookedAtAgainWhenItsLockIsLetGo)
{
    Spit(At("path.txt"), Fixture("two_points.txt"));
    const char *Refused = "Opening Output: out.inc was not written by tragora; remove it or "
                          "choose another name\n";
    struct Case {
        const char *Then; // what out.inc holds when the lock is let go
        int Status;
        const char *Err;
    } Cases[] = {
        {OlderInclude, 1, ""},
        {"notes I wrote\n", 0, Refused},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Then);
        Spit(At("out.inc"), "notes I wr");
        int Held = open(At("out.inc").c_str(), O_RDONLY | O_CLOEXEC); // not the run's
        ASSERT_GE(Held, 0);
        ASSERT_EQ(flock(Held, LOCK_EX), 0);
        pid_t Pid = Start({"path.txt", "out.inc"});
        // The run has opened out.inc (its first look follows at once).
        bool Opened = false;
        std::string Fds = "/proc/" + std::to_string(Pid) + "/fd";
        for (int Try = 0; Try < 1000 && !Opened; Try++) {
            DIR *d = opendir(Fds.c_str());
            while (d != nullptr && !Opened) {
                dirent *e = readdir(d);
                if (e == nullptr)
                    break;
                char Link[4096];
                ssize_t n = readlink((Fds + "/" + e->d_name).c_str(), Link, sizeof Link - 1);
                Opened = n > 0 && std::string(Link, n) == At("out.inc");
            }
            if (d != nullptr)
                closedir(d);
            if (!Opened)
                usleep(10000);
        }
        EXPECT_TRUE(Opened);
        usleep(300000);
        Spit(At("out.inc"), c.Then); // the same file, as the other run leaves it
        close(Held);
        EXPECT_EQ(Finish(Pid), c.Status);
        EXPECT_EQ(Slurp(At(".stderr")), c.Err);
        EXPECT_EQ(Slurp(At("out.inc")), c.Status == 1 ? Fixture("two_points.inc") : c.Then);
        EXPECT_EQ(Listing(), "out.inc path.txt");
    }
}

// The same when the file is another one, renamed over the name while the
// run reads its input: the run looks at it again once its lock is let go,
// before it puts its new file in its place.
TEST_F(CliTest, FileRenamedOverLookedAtAgainWhenItsLockIsLetGo)
{
    ASSERT_EQ(mkfifo(At("in.fifo").c_str(), 0644), 0);
    std::string Points = Fixture("two_points.txt");
    struct Case {
        const char *Then; // what the file renamed over out.inc holds when its lock is let go
        int Status;
        const char *Err;
    } Cases[] = {
        {OlderInclude, 1, ""},
        {"notes I wrote\n", 0,
         "Replacing Output: out.inc was changed during the run and was not written by tragora; "
         "it is left as it is\n"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Then);
        Spit(At("out.inc"), OlderInclude);
        pid_t Pid = Start({"in.fifo", "out.inc"});
        int Writer = Feed("in.fifo");
        ASSERT_GE(Writer, 0);
        EXPECT_NE(Await_Name(".out.inc."), "") << Listing();
        Spit(At("other.inc"), "notes I wr");
        int Held = open(At("other.inc").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(Held, 0);
        ASSERT_EQ(flock(Held, LOCK_EX), 0);
        ASSERT_EQ(rename(At("other.inc").c_str(), At("out.inc").c_str()), 0);
        EXPECT_EQ(write(Writer, Points.data(), Points.size()), static_cast<ssize_t>(Points.size()));
        close(Writer);
        usleep(300000); // the run has looked at it
        Spit(At("out.inc"), c.Then);
        close(Held);
        EXPECT_EQ(Finish(Pid), c.Status);
        EXPECT_EQ(Slurp(At(".stderr")), c.Err);
        EXPECT_EQ(Slurp(At("out.inc")), c.Status == 1 ? Fixture("two_points.inc") : c.Then);
        EXPECT_EQ(Listing(), "in.fifo out.inc");
    }
}

// Runs at once on an include file written in place take turns: one whole
// include file, never two spliced.
TEST_F(CliTest, ConcurrentRunsInPlace)
{
    Check_Runs_At_Once(true, "link.inc", "a.txt b.txt link.inc out.inc");
}

// The include file is rewritten under its name while the run waits on its
// input (cp scene.pov path.inc keeps the file): the run, complete or
// failed, leaves it as it is now and says so, replaced or written in place.
TEST_F(CliTest, FileRewrittenDuringTheRun)
{
    ASSERT_EQ(mkfifo(At("in.fifo").c_str(), 0644), 0);
    const std::string Scene = "camera { location <0, 1, -5> look_at 0 }\n";
    const std::string Changed = "out.inc was changed during the run and was not written by tragora; "
                                "it is left as it is\n";
    struct Case {
        bool Linked; // written in place
        const char *Input;
        std::string Err;
    } Cases[] = {
        {false, "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", "Replacing Output: " + Changed},
        {false, "0 0 0 a\n",
         "Reading Input: line 1: tangent x of control point 1 is not a number: \"a\"; " + Changed},
        {true, "0 0 0 1 0 0 3\n1 0 0 0 0 0 9\n", "Replacing Output: " + Changed},
        {true, "0 0 0 a\n",
         "Reading Input: line 1: tangent x of control point 1 is not a number: \"a\"; " + Changed},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Linked << " " << c.Input);
        unlink(At("link.inc").c_str());
        Spit(At("out.inc"), OlderInclude);
        if (c.Linked) {
            ASSERT_EQ(link(At("out.inc").c_str(), At("link.inc").c_str()), 0);
        }
        pid_t Pid = Start({"in.fifo", "out.inc"});
        int Writer = Feed("in.fifo");
        ASSERT_GE(Writer, 0);
        // The run has looked at the include file once it has made the file
        // it writes: the hidden one beside it, or for a write in place, the
        // scratch file of no name (a descriptor of a deleted file).
        bool Opened = false;
        for (int Try = 0; Try < 1000 && !Opened; Try++) {
            Opened = !c.Linked && Listing().find(".out.inc.") != std::string::npos;
            std::string Fds = "/proc/" + std::to_string(Pid) + "/fd";
            DIR *d = c.Linked ? opendir(Fds.c_str()) : nullptr;
            while (d != nullptr && !Opened) {
                dirent *e = readdir(d);
                if (e == nullptr)
                    break;
                char Link[4096];
                ssize_t n = readlink((Fds + "/" + e->d_name).c_str(), Link, sizeof Link - 1);
                Opened = n > 0 && std::string(Link, n).find(" (deleted)") != std::string::npos;
            }
            if (d != nullptr)
                closedir(d);
            if (!Opened)
                usleep(10000);
        }
        EXPECT_TRUE(Opened);
        Spit(At("out.inc"), Scene); // the same file, other contents
        EXPECT_EQ(write(Writer, c.Input, strlen(c.Input)), static_cast<ssize_t>(strlen(c.Input)));
        close(Writer);
        EXPECT_EQ(Finish(Pid), 0);
        EXPECT_EQ(Slurp(At(".stderr")), c.Err);
        EXPECT_EQ(Slurp(At("out.inc")), Scene);
        EXPECT_EQ(Listing(), c.Linked ? "in.fifo link.inc out.inc" : "in.fifo out.inc");
    }
}

// An include file bind-mounted over another name (a container's one-file
// volume) cannot be renamed over (EBUSY): it is written in place, and a
// failed run leaves its include there too.  As root.
TEST_F(CliTest, BindMountedInclude)
{
    Spit(At("real.inc"), OlderInclude);
    Spit(At("out.inc"), "");
    if (geteuid() != 0 || mount(At("real.inc").c_str(), At("out.inc").c_str(), nullptr, MS_BIND,
                                nullptr) != 0)
        GTEST_SKIP() << "a bind mount needs root (and a system that permits it)";
    Spit(At("path.txt"), Fixture("two_points.txt"));
    Spit(At("bad.txt"), "0 0 0 a\n");
    Outcome Good = Tragora("path.txt out.inc");
    std::string AfterGood = Slurp(At("real.inc"));
    Outcome Bad = Tragora("bad.txt out.inc");
    std::string AfterBad = Slurp(At("real.inc"));
    std::string Left = Listing();
    ASSERT_EQ(umount(At("out.inc").c_str()), 0);
    EXPECT_EQ(Good.Status, 1);
    EXPECT_EQ(Good.Err, "");
    EXPECT_EQ(AfterGood, Fixture("two_points.inc"));
    EXPECT_EQ(Bad.Status, 0);
    EXPECT_EQ(AfterBad, Failed_Include(Bad.Err));
    EXPECT_EQ(Left, "bad.txt out.inc path.txt real.inc");
}

} // namespace

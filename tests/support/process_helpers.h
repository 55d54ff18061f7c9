// What the tests that work with files and run a built program share: whole
// files read and written, a scratch directory of the test's own with its
// listing, the fixtures, the emulator of a foreign build, and a run of a
// program in the scratch directory with its outcome.  The files and the
// directory work on every platform (the in-process tests run on Windows
// too); running a program takes a POSIX shell.  All of it is inline and
// outside an unnamed namespace, so that a fixture built on ScratchDirTest is
// one class in every file of a test program (cli_fixture.h).
#ifndef TRAGORA_PROCESS_HELPERS_H
#define TRAGORA_PROCESS_HELPERS_H

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The whole file at Path as bytes, or "" when there is none.
inline std::string Slurp(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// The file at Path as text: the platform's line ends (CR LF on Windows) read
// back as "\n".
inline std::string Slurp_Text(const std::string &Path)
{
    std::ifstream In(Path);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Makes Path hold exactly Bytes.
inline void Spit(const std::string &Path, const std::string &Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

// True when something, a dangling link included, is at Path.
inline bool Exists(const std::string &Path)
{
    std::error_code e;
    return std::filesystem::symlink_status(Path, e).type() != std::filesystem::file_type::not_found &&
           !e;
}

// The fixture file Name (tests/fixtures), as bytes.
#if defined(FIXTURES)
inline std::string Fixture(const std::string &Name)
{
    return Slurp(std::string(FIXTURES) + "/" + Name);
}
#endif

// The command that runs a foreign build (qemu-aarch64 ...) with a blank after
// it, or nothing.
inline std::string Emulator()
{
    const char *e = getenv("TRAGORA_EMULATOR");
    return e != nullptr ? std::string(e) + " " : "";
}

// A run's exit status (-1 when it did not exit) and what it wrote.
struct Outcome {
    int Status;
    std::string Out, Err;
};

// A test that works in a scratch directory of its own, removed afterwards
// whatever permissions the test left on it.
class ScratchDirTest : public ::testing::Test {
protected:
    std::string Dir;

    void SetUp() override
    {
#if defined(_WIN32)
        std::random_device Seed;
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("tragora-test-" + std::to_string(Seed()));
        ASSERT_TRUE(std::filesystem::create_directory(p));
        Dir = p.string();
#else
        char Template[] = "/tmp/tragora-test-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Dir = Template;
#endif
    }
    void TearDown() override
    {
#if defined(_WIN32)
        std::error_code e;
        std::filesystem::remove_all(Dir, e);
        ASSERT_FALSE(e) << Dir << ": " << e.message();
#else
        std::string Cmd = "chmod -R u+rwx '" + Dir + "' && rm -rf '" + Dir + "'";
        ASSERT_EQ(system(Cmd.c_str()), 0);
#endif
    }

    // The path of Name in the scratch directory.
    std::string At(const std::string &Name) { return Dir + "/" + Name; }

    // The names in Dir (or a folder in it), sorted, but those of the files
    // the test keeps for a run (its streams and notes, and the standard
    // errors .stderr-N of runs at once): a new file left behind shows here.
    // Ok, when given, tells whether the folder was read.
    std::vector<std::string> Names(const std::string &Sub = "", bool *Ok = nullptr)
    {
        static const char *const Own[] = {".stdin", ".stdout", ".stderr", ".rest", ".made",
                                          ".status"};
        std::vector<std::string> r;
        std::error_code e;
        std::filesystem::directory_iterator i(Sub.empty() ? Dir : At(Sub), e), End;
        for (; !e && i != End; i.increment(e)) {
            std::string n = i->path().filename().string();
            if (std::find(std::begin(Own), std::end(Own), n) == std::end(Own) &&
                n.rfind(".stderr-", 0) != 0)
                r.push_back(n);
        }
        if (Ok != nullptr)
            *Ok = !e;
        std::sort(r.begin(), r.end());
        return r;
    }
    // The same names joined by blanks; "(no folder)" when it cannot be read.
    std::string Listing(const std::string &Sub = "")
    {
        bool Ok;
        std::vector<std::string> List = Names(Sub, &Ok);
        if (!Ok)
            return "(no folder)";
        std::string All;
        for (const std::string &n : List)
            All += (All.empty() ? "" : " ") + n;
        return All;
    }

#if !defined(_WIN32)
    // Runs Program in Dir with a shell argument string and standard input,
    // behind the shell words Before (a command prefix, or commands ending in
    // "&&" or ";"), with the standard streams redirected as Streams says.
    Outcome Run_Program(const std::string &Program, const std::string &Args,
                        const std::string &Stdin, const std::string &Before,
                        const std::string &Streams)
    {
        Spit(At(".stdin"), Stdin);
        unlink(At(".stdout").c_str());
        unlink(At(".stderr").c_str());
        std::string Cmd = "cd '" + Dir + "' && " + Before + Emulator() + "'" + Program + "' " +
                          Args + " " + Streams;
        int Raw = system(Cmd.c_str());
        Outcome r;
        r.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
        r.Out = Slurp(At(".stdout"));
        r.Err = Slurp(At(".stderr"));
        return r;
    }
#endif
};

#endif

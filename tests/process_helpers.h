// What the tests that run a built program share: whole files read and
// written as bytes, the emulator of a foreign build, and a run's outcome.
#ifndef TRAGORA_PROCESS_HELPERS_H
#define TRAGORA_PROCESS_HELPERS_H

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The whole file at Path, or "" when there is none.
std::string Slurp(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Makes Path hold exactly Bytes.
void Spit(const std::string &Path, const std::string &Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

// True when something, a dangling link included, is at Path.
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
        char Template[] = "/tmp/tragora-test-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Dir = Template;
    }
    void TearDown() override
    {
        std::string Cmd = "chmod -R u+rwx '" + Dir + "' && rm -rf '" + Dir + "'";
        ASSERT_EQ(system(Cmd.c_str()), 0);
    }

    // The path of Name in the scratch directory.
    std::string At(const std::string &Name) { return Dir + "/" + Name; }
};

} // namespace

#endif

// What the tests that run a built program share: whole files read and
// written as bytes, the emulator of a foreign build, and a run's outcome.
#ifndef TRAGORA_PROCESS_HELPERS_H
#define TRAGORA_PROCESS_HELPERS_H

#include <sys/stat.h>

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

} // namespace

#endif

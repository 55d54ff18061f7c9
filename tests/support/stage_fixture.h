// Helpers shared by the stage tests: a fresh set of tables and an input
// stream holding given bytes.
#ifndef TRAGORA_STAGE_FIXTURE_H
#define TRAGORA_STAGE_FIXTURE_H

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/records.h"

// Where the tests keep their scratch files: the build tree.
#if !defined(SCRATCH_DIR)
#define SCRATCH_DIR "."
#endif

// A scratch file's name, after the running test and this process, so that
// tests run at once never share one.  tmpfile() is not used: msvcrt creates
// its files in the root of the drive, where a test may not write, and then
// returns NULL.
inline std::string Scratch_Name(const char *Kind)
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string(t->test_suite_name()) + "." + t->name();
    for (char &c : Name)
        if (c == '/')
            c = '_';
#if defined(_WIN32)
    long Pid = _getpid();
#else
    long Pid = static_cast<long>(getpid());
#endif
    return std::string(SCRATCH_DIR) + "/" + Name + "." + std::to_string(Pid) + "." + Kind;
}

// Opens a new scratch file for writing and reading back, in binary mode as
// tmpfile() would; Name gets its name, for removing it.
inline void Open_Scratch(FILE *&f, std::string &Name, const char *Kind)
{
    Name = Scratch_Name(Kind);
    f = fopen(Name.c_str(), "w+b");
    ASSERT_NE(f, nullptr) << Name << ": " << strerror(errno);
}

// Closes a scratch file, if open, and removes it.
inline void Close_Scratch(FILE *&f, std::string &Name)
{
    if (f != nullptr)
        fclose(f);
    f = nullptr;
    if (!Name.empty())
        remove(Name.c_str());
    Name.clear();
}

// Control point (x y z, dx dy dz, frames) for tests that fill CPoints directly.
inline CtrlRecTyp Ctrl(EndPointRecTyp Vpt, EndPointRecTyp DVpt, int16_t Frames)
{
    CtrlRecTyp c;
    c.Vpt = Vpt;
    c.DVpt = DVpt;
    c.Frames = Frames;
    return c;
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override { Reset_Tables(); }
    void TearDown() override { Close_Scratch(InFile, InName); }

    // Makes InFile a stream that holds exactly these bytes.  It asserts:
    // call it inside ASSERT_NO_FATAL_FAILURE.
    void Input(const std::string &Bytes)
    {
        Close_Scratch(InFile, InName);
        ASSERT_NO_FATAL_FAILURE(Open_Scratch(InFile, InName, "in"));
        ASSERT_EQ(fwrite(Bytes.data(), 1, Bytes.size(), InFile), Bytes.size());
        rewind(InFile);
    }

    // Puts these control points into the table, as if read from a file with
    // control point k on line 10 k (so that a line is never a point's number).
    void Points(std::initializer_list<CtrlRecTyp> List)
    {
        CtrlCnt = 0;
        for (const CtrlRecTyp &c : List) {
            CtrlLine[CtrlCnt] = 10 * (CtrlCnt + 1);
            CPoints[CtrlCnt++] = c;
        }
    }

private:
    std::string InName; // the scratch file behind InFile
};

#endif

// Helpers shared by the stage tests: a fresh set of tables and an input
// stream holding given bytes.
#ifndef TRAGORA_STAGE_FIXTURE_H
#define TRAGORA_STAGE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/records.h"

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
    void TearDown() override
    {
        if (InFile != nullptr)
            fclose(InFile);
        InFile = nullptr;
    }

    // Makes InFile a stream that holds exactly these bytes.
    void Input(const std::string &Bytes)
    {
        InFile = tmpfile();
        ASSERT_NE(InFile, nullptr);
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
};

#endif

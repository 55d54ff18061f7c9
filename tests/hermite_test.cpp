#include "path/hermite.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "stage_fixture.h"

namespace {

class HermiteTest : public StageTest {
protected:
    // Runs the generator; expects success.
    void Generate()
    {
        Hermite3D();
        ASSERT_STREQ(FailText, "");
    }

    void ExpectPoint(int k, float x, float y, float z)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(VPoints[k].x, x);
        EXPECT_EQ(VPoints[k].y, y);
        EXPECT_EQ(VPoints[k].z, z);
    }
};

TEST_F(HermiteTest, OneSegmentIgnoresTheLastFrameCount)
{
    Points({Ctrl({0, 0, 0}, {1, 0, 0}, 3), Ctrl({1, 0, 0}, {0, 0, 0}, 9)});
    Generate();
    ASSERT_EQ(PointCnt, 3);
    ExpectPoint(0, 0, 0, 0);
    ExpectPoint(1, 0.625f, 0, 0);
    ExpectPoint(2, 1, 0, 0);
}

TEST_F(HermiteTest, TwoSegmentsShareTheirJoint)
{
    Points({Ctrl({0, 0, 0}, {0, 0, 2}, 4), Ctrl({0, 0, 4}, {2, 0, 0}, 3),
            Ctrl({4, 0, 4}, {0, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 7);
    ExpectPoint(0, 0, 0, 0);
    ExpectPoint(1, -0.09375f, 0, 0.90625f);
    ExpectPoint(2, -0.25f, 0, 2.25f);
    ExpectPoint(3, -0.28125f, 0, 3.46875f);
    ExpectPoint(4, 0, 0, 4);
    ExpectPoint(5, 2.25f, 0, 4);
    ExpectPoint(6, 4, 0, 4);
}

TEST_F(HermiteTest, SingleControlPointMovesTowardTheZeroEntry)
{
    Points({Ctrl({2, 0, 0}, {0, 0, 0}, 2)});
    Generate();
    ASSERT_EQ(PointCnt, 2);
    ExpectPoint(0, 2, 0, 0);
    ExpectPoint(1, 1, 0, 0);
}

TEST_F(HermiteTest, ShortestSegments)
{
    Points({Ctrl({0, 0, 0}, {1, 1, 1}, 1), Ctrl({3, 0, 0}, {1, 1, 1}, 2),
            Ctrl({5, 6, 7}, {1, 1, 1}, 5)});
    Generate();
    ASSERT_EQ(PointCnt, 3);
    ExpectPoint(0, 0, 0, 0);
    ExpectPoint(1, 3, 0, 0);
    ExpectPoint(2, 5, 6, 7);
}

// Positions per segment as float stepping makes them, with the parameter t of
// the segment's last position.  On a straight segment from 0 to 1 at unit
// speed the position is t.
TEST_F(HermiteTest, FloatSteppingCounts)
{
    struct Case {
        bool LastSegment;
        int16_t Frames;
        int Positions;
        float FinalT;
    } Cases[] = {
        {false, 106, 106, 0.99056691f}, // 105/106 as float steps accumulate it
        {false, 107, 108, 0.99999887f},
        {false, 190, 191, 0.99999899f},
        {true, 105, 105, 0.99999905f},
        {true, 103, 103, 1.0000014f},
        {true, 107, 107, 1.0000008f},
        {true, 108, 109, 1.0093447f},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << (c.LastSegment ? "last " : "middle ") << c.Frames);
        Reset_Tables();
        if (c.LastSegment)
            Points({Ctrl({0, 0, 0}, {1, 0, 0}, c.Frames), Ctrl({1, 0, 0}, {1, 0, 0}, 0)});
        else
            Points({Ctrl({0, 0, 0}, {1, 0, 0}, c.Frames), Ctrl({1, 0, 0}, {1, 0, 0}, 2),
                    Ctrl({2, 0, 0}, {1, 0, 0}, 0)});
        Generate();
        int Segment = c.Positions;
        EXPECT_EQ(PointCnt, Segment + (c.LastSegment ? 0 : 2));
        EXPECT_EQ(VPoints[Segment - 1].x, c.FinalT);
    }
    // The last segment of 108 frames: at t = 0.9999989 the curve x = t gives
    // x = 0.99999887 (one float below t, the exact bits), then a step past the
    // end.
    EXPECT_EQ(VPoints[107].x, 0x1.ffffdap-1f);
}

// The arithmetic must be that of extended precision rounded to float at each
// stored quantity: these digits change with plain float or double arithmetic.
TEST_F(HermiteTest, PositionsAreBitExact)
{
    Points({Ctrl({0.1f, -2.7f, 3.3f}, {1.7f, 0.3f, -4.1f}, 7),
            Ctrl({5.9f, 1.1f, -0.7f}, {-2.3f, 6.1f, 0.9f}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 7);
    // Bit patterns of x, y, z at t = 1/6 and t = 4/6, from an exact rational
    // model of the rounding (tests/model/exact_model.py).
    struct Bits {
        int k;
        uint32_t x, y, z;
    } Expected[] = {
        {1, 0x3F4795D0u, 0xC021999Au, 0x40208888u},
        {4, 0x409B9D65u, 0xBF444442u, 0xBDCCCCD7u},
    };
    for (const Bits &b : Expected) {
        SCOPED_TRACE(b.k);
        uint32_t x, y, z;
        memcpy(&x, &VPoints[b.k].x, 4);
        memcpy(&y, &VPoints[b.k].y, 4);
        memcpy(&z, &VPoints[b.k].z, 4);
        EXPECT_EQ(x, b.x);
        EXPECT_EQ(y, b.y);
        EXPECT_EQ(z, b.z);
    }
}

// Frame counts that leave a segment without a step.
TEST_F(HermiteTest, SegmentsWithoutAStepAreRefused)
{
    struct Case {
        int16_t First, Second;
        int Stored; // positions of the segments before the refused one
        const char *Message;
    } Cases[] = {
        {0, 5, 0,
         "Generating Path: line 10: control point 1 has frame count 0; a segment needs at least 1"},
        {-3, 5, 0,
         "Generating Path: line 10: control point 1 has frame count -3; a segment needs at least "
         "1"},
        {4, 1, 4,
         "Generating Path: line 20: control point 2 has frame count 1; the last segment needs at "
         "least 2"},
        {4, 0, 4,
         "Generating Path: line 20: control point 2 has frame count 0; the last segment needs at "
         "least 2"},
        {4, -32768, 4,
         "Generating Path: line 20: control point 2 has frame count -32768; the last segment "
         "needs at least 2"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Message);
        Reset_Tables();
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, c.First), Ctrl({1, 0, 0}, {1, 0, 0}, c.Second),
                Ctrl({2, 0, 0}, {1, 0, 0}, 9)});
        Hermite3D();
        EXPECT_STREQ(FailText, c.Message);
        EXPECT_EQ(PointCnt, c.Stored);
    }
}

TEST_F(HermiteTest, SingleControlPointNeedsOneFrame)
{
    Points({Ctrl({2, 0, 0}, {0, 0, 0}, 0)});
    Hermite3D();
    EXPECT_STREQ(FailText, "Generating Path: line 10: control point 1 has frame count 0; a "
                           "segment needs at least 1");
}

// Fills the table with segments of the given frame counts, the last of them
// the final control point.
void Path(std::initializer_list<int16_t> Frames)
{
    CtrlCnt = 0;
    for (int16_t f : Frames) {
        CtrlLine[CtrlCnt] = CtrlCnt + 1;
        CPoints[CtrlCnt] = Ctrl({float(CtrlCnt), 0, 0}, {1, 0, 0}, f);
        CtrlCnt++;
    }
}

TEST_F(HermiteTest, PositionTableLimit)
{
    // 8 x 100 + 98 + 100 + a last segment of 2 frames: exactly the table.
    Path({100, 100, 100, 100, 100, 100, 100, 100, 98, 100, 2, 0});
    Generate();
    EXPECT_EQ(PointCnt, MaxPoints);

    // The same frame total, but 107 frames yield 108 positions.
    Reset_Tables();
    Path({100, 100, 100, 100, 100, 100, 100, 100, 107, 91, 2, 0});
    Hermite3D();
    EXPECT_STREQ(FailText, "Generating Path: the control points ask for 1001 positions; at most "
                           "1000 fit");
    EXPECT_EQ(PointCnt, MaxPoints);

    // One segment far longer than the table ends at the table.
    Reset_Tables();
    Path({32767, 0});
    Hermite3D();
    EXPECT_STREQ(FailText, "Generating Path: the control points ask for 32769 positions; at most "
                           "1000 fit");
    EXPECT_EQ(PointCnt, MaxPoints);

    // Many segments of the largest frame count are counted to their end.
    Reset_Tables();
    Path({1, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 2, 0});
    Hermite3D();
    EXPECT_STREQ(FailText, "Generating Path: the control points ask for 327683 positions; at most "
                           "1000 fit");
}

TEST_F(HermiteTest, PositionsBeyondTheFloatRangeAreRefused)
{
    // Halfway, the tangents push the curve a quarter beyond its ends, in one
    // coordinate at a time.
    const EndPointRecTyp Max[] = {{FLT_MAX, 0, 0}, {0, FLT_MAX, 0}, {0, 0, FLT_MAX}};
    for (const EndPointRecTyp &m : Max) {
        SCOPED_TRACE(testing::Message() << m.x << " " << m.y << " " << m.z);
        Reset_Tables();
        EndPointRecTyp Minus(-m.x, -m.y, -m.z);
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, 4), Ctrl(m, m, 3), Ctrl(m, Minus, 0)});
        Hermite3D();
        EXPECT_STREQ(FailText, "Generating Path: line 20: a position between control points 2 "
                               "and 3 is beyond the range of a float");
        EXPECT_EQ(PointCnt, 5); // the first segment, and the start of the second
    }
}

} // namespace

// The rules of the animators' guide in README.md and the manual page.
class GuideTest : public HermiteTest {};

// Key point k lands on frame F1 + ... + F(k-1), exactly on its position; the
// path has the sum of all frame counts but the last, and ends on the last
// point.
TEST_F(GuideTest, KeyPointsLandOnTheSumsOfTheFrameCounts)
{
    Points({Ctrl({0, 0, 0}, {3, 1, 0}, 12), Ctrl({5, 2, -1}, {0, 4, 4}, 7),
            Ctrl({-3, 0.5f, 2}, {1, 1, 1}, 30), Ctrl({1, 1, 1}, {-2, 0, 2}, 17),
            Ctrl({8, -4, 2}, {0, 0, 0}, 99)});
    Generate();
    EXPECT_EQ(PointCnt, 12 + 7 + 30 + 17);
    int Frame = 0;
    for (int k = 0; k < CtrlCnt - 1; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(VPoints[Frame].x, CPoints[k].Vpt.x);
        EXPECT_EQ(VPoints[Frame].y, CPoints[k].Vpt.y);
        EXPECT_EQ(VPoints[Frame].z, CPoints[k].Vpt.z);
        Frame += CPoints[k].Frames;
    }
    // The last frame, total - 1, is the last point (17 - 1 steps: t reaches 1).
    EXPECT_EQ(VPoints[PointCnt - 1].x, 8);
    EXPECT_EQ(VPoints[PointCnt - 1].y, -4);
    EXPECT_EQ(VPoints[PointCnt - 1].z, 2);
}

// No segment gives an extra frame up to 106 frames in the middle of a path
// and 107 at its end; the first extra frames come at 107 and 108.
TEST_F(GuideTest, FrameCountsWithoutAnExtraFrame)
{
    for (int16_t F = 1; F <= 107; F++) {
        SCOPED_TRACE(F);
        Reset_Tables();
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, F), Ctrl({1, 0, 0}, {1, 0, 0}, 2),
                Ctrl({2, 0, 0}, {1, 0, 0}, 0)});
        Generate();
        EXPECT_EQ(PointCnt, F + 2 + (F == 107 ? 1 : 0)) << "middle";
        Reset_Tables();
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, static_cast<int16_t>(F + 1)),
                Ctrl({1, 0, 0}, {1, 0, 0}, 0)});
        Generate();
        EXPECT_EQ(PointCnt, F + 1 + (F + 1 == 108 ? 1 : 0)) << "last";
    }
}

// The distance from each frame to the next, from frame From up to To.
void Expect_Speed(int From, int To, float Speed)
{
    for (int k = From; k < To; k++) {
        float dx = VPoints[k + 1].x - VPoints[k].x, dz = VPoints[k + 1].z - VPoints[k].z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), Speed, 2e-5f) << "frame " << k;
    }
}

// A tangent as long as its segment gives an even speed; at a join the
// speed on either side is the tangent over the segment's steps (its frame
// count, one less on the last segment, which also shows its end), so it
// changes there unless the steps agree: here from 0.40 to 0.10 a frame.
TEST_F(GuideTest, TangentsAndFrameCountsSetTheSpeed)
{
    Points({Ctrl({0, 0, 0}, {4, 0, 0}, 10), Ctrl({4, 0, 0}, {4, 0, 0}, 11),
            Ctrl({8, 0, 0}, {4, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 21);
    Expect_Speed(0, 20, 0.4f);
    Reset_Tables();
    Points({Ctrl({0, 0, 0}, {4, 0, 0}, 10), Ctrl({4, 0, 0}, {4, 0, 0}, 41),
            Ctrl({8, 0, 0}, {4, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 51);
    Expect_Speed(0, 10, 0.4f);
    Expect_Speed(10, 50, 0.1f);
}

// A quarter circle of radius r from two points: tangents of 4 (sqrt 2 - 1) r,
// about 1.66 r, put the middle of the arc on the circle; the orbit example's
// 1.57 r (pi r / 2) runs 1.5 % inside it there.
TEST_F(GuideTest, QuarterCircleTangents)
{
    const float r = 10;
    struct Case {
        float Factor, MidRadius;
    } Cases[] = {{1.657f, 10.0f}, {1.57f, 9.85f}};
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Factor);
        Reset_Tables();
        float L = c.Factor * r;
        Points({Ctrl({r, 0, 0}, {0, 0, L}, 21), Ctrl({0, 0, r}, {-L, 0, 0}, 0)});
        Generate();
        EXPECT_NEAR(std::hypot(VPoints[10].x, VPoints[10].z), c.MidRadius, 0.005f);
    }
}

// A point repeated with zero tangents and a frame count of 1 holds the path
// still: the point is shown on two frames in a row; a larger count holds it
// longer.
TEST_F(GuideTest, ZeroTangentsMakeAHold)
{
    Points({Ctrl({0, 0, 0}, {2, 0, 0}, 5), Ctrl({2, 1, 0}, {0, 0, 0}, 4),
            Ctrl({2, 1, 0}, {0, 0, 0}, 5), Ctrl({4, 0, 0}, {2, 0, 0}, 0)});
    Generate();
    for (int k = 5; k <= 9; k++) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(VPoints[k].x, 2, 1e-6f);
        EXPECT_NEAR(VPoints[k].y, 1, 1e-6f);
    }
    Reset_Tables();
    Points({Ctrl({0, 0, 0}, {2, 0, 0}, 5), Ctrl({2, 1, 0}, {0, 0, 0}, 1),
            Ctrl({2, 1, 0}, {0, 0, 0}, 5), Ctrl({4, 0, 0}, {2, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 11);
    for (int k : {5, 6}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(VPoints[k].x, 2);
        EXPECT_EQ(VPoints[k].y, 1);
        EXPECT_EQ(VPoints[k].z, 0);
    }
    EXPECT_NE(VPoints[7].x, 2);
}

// A loop (examples/orbit.txt): the last point repeats the first, so the last
// frame shows the first frame's position again; rendering frames 0 to
// total - 2 plays it without a repeated frame, and giving the last segment
// one frame more than the others keeps the spacing even.
TEST_F(GuideTest, LoopsEndOnTheirFirstFrame)
{
    Points({Ctrl({10, 3, 0}, {0, 0, 15.7f}, 30), Ctrl({0, 3, 10}, {-15.7f, 0, 0}, 30),
            Ctrl({-10, 3, 0}, {0, 0, -15.7f}, 30), Ctrl({0, 3, -10}, {15.7f, 0, 0}, 31),
            Ctrl({10, 3, 0}, {0, 0, 15.7f}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 121);
    EXPECT_NEAR(VPoints[120].x, VPoints[0].x, 1e-5f);
    EXPECT_NEAR(VPoints[120].z, VPoints[0].z, 1e-5f);
    // Frames 119 -> 0 step as far as 0 -> 1 does.
    float Wrap = std::hypot(VPoints[0].x - VPoints[119].x, VPoints[0].z - VPoints[119].z);
    float First = std::hypot(VPoints[1].x - VPoints[0].x, VPoints[1].z - VPoints[0].z);
    EXPECT_NEAR(Wrap, First, 1e-4f);
}

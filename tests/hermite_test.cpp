#include "path/hermite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/stage_fixture.h"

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

// The frame each control point lands on, as the generator records it, where
// the float steps give a segment a frame more or a frame beyond the end; a
// middle point's frame holds its very position.
TEST_F(HermiteTest, KeyFramesAreWhereThePointsLand)
{
    struct Case {
        int16_t Frames[3]; // of the points
        int Cnt;
        std::vector<int> Keys;
    } Cases[] = {
        {{3, 9, 0}, 2, {0, 2}},
        {{107, 3, 0}, 3, {0, 108, 110}}, // 108 positions on the first segment
        {{106, 3, 0}, 3, {0, 106, 108}},
        {{108, 0, 0}, 2, {0, 107}}, // and frame 108 a step beyond the end
        {{1, 2, 5}, 3, {0, 1, 2}},
        {{2, 0, 0}, 1, {0}},        // one point, toward the zeros after it
        {{1, 3, 4}, 3, {0, 1, 3}},  // a hold
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Frames[0] << " " << c.Frames[1] << " " << c.Cnt);
        Reset_Tables();
        for (int k = 0; k < c.Cnt; k++)
            CPoints[k] = Ctrl({static_cast<float>(k), 1, 0}, {1, 0, 0.5f}, c.Frames[k]);
        CtrlCnt = static_cast<int16_t>(c.Cnt);
        Generate();
        std::vector<int> Keys(KeyFrame, KeyFrame + CtrlCnt);
        EXPECT_EQ(Keys, c.Keys);
        for (int k = 0; k + 1 < CtrlCnt; k++)
            EXPECT_EQ(VPoints[KeyFrame[k]].x, CPoints[k].Vpt.x) << "point " << k + 1;
    }
}

// A corner on the first point: the path starts on its copy, and the first
// point's tangent is never used; both points land on frame 0.
TEST_F(HermiteTest, CornerOnTheFirstPoint)
{
    Points({Ctrl({1, 2, 3}, {1, 0, 0}, 5), Ctrl({4, 2, 3}, {0, 0, 0}, 0)});
    Generate();
    std::vector<EndPointRecTyp> Plain(VPoints, VPoints + PointCnt);
    Reset_Tables();
    Points({Ctrl({1, 2, 3}, {0, 90, 0}, 0), Ctrl({1, 2, 3}, {1, 0, 0}, 5),
            Ctrl({4, 2, 3}, {0, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, static_cast<int>(Plain.size()));
    for (int k = 0; k < PointCnt; k++)
        EXPECT_EQ(memcmp(&VPoints[k], &Plain[k], sizeof Plain[k]), 0) << "frame " << k;
    EXPECT_EQ(std::vector<int>(KeyFrame, KeyFrame + CtrlCnt), (std::vector<int>{0, 0, 4}));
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

// Frame counts that leave a segment without a step.  A count of 0 makes a
// corner only before a point that repeats the position exactly, in all three
// coordinates, and never on the last segment.
TEST_F(HermiteTest, SegmentsWithoutAStepAreRefused)
{
    const EndPointRecTyp A(0, 0, 0), B(1, 0, 0), C(2, 0, 0);
    const char *NoCorner = "Generating Path: line 10: control point 1 has frame count 0; a count of "
                           "0 makes a corner only where the next point repeats the position";
    struct Case {
        int16_t First, Second;
        EndPointRecTyp P2, P3; // the second and third points' positions (the first at A)
        int Stored; // positions of the segments before the refused one
        const char *Message;
    } Cases[] = {
        {0, 5, B, C, 0, NoCorner},
        {0, 5, {0x1p-149f, 0, 0}, C, 0, NoCorner}, // one float apart
        {0, 5, {0, 0x1p-149f, 0}, C, 0, NoCorner},
        {0, 5, {0, 0, -0x1p-149f}, C, 0, NoCorner},
        {-3, 5, B, C, 0,
         "Generating Path: line 10: control point 1 has frame count -3; a segment needs at least "
         "1"},
        {-1, 5, A, C, 0,
         "Generating Path: line 10: control point 1 has frame count -1; a segment needs at least "
         "1"},
        {4, 1, B, C, 4,
         "Generating Path: line 20: control point 2 has frame count 1; the last segment needs at "
         "least 2"},
        {4, 0, B, C, 4,
         "Generating Path: line 20: control point 2 has frame count 0; the last segment needs at "
         "least 2"},
        {4, 0, B, B, 4, // the last point repeats its position: no corner there
         "Generating Path: line 20: control point 2 has frame count 0; the last segment needs at "
         "least 2"},
        {0, 0, A, A, 0, // two corners in a row, then the same on the last segment
         "Generating Path: line 20: control point 2 has frame count 0; the last segment needs at "
         "least 2"},
        {4, -32768, B, C, 4,
         "Generating Path: line 20: control point 2 has frame count -32768; the last segment "
         "needs at least 2"},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Message);
        Reset_Tables();
        Points({Ctrl(A, {1, 0, 0}, c.First), Ctrl(c.P2, {1, 0, 0}, c.Second),
                Ctrl(c.P3, {1, 0, 0}, 9)});
        Hermite3D();
        EXPECT_STREQ(FailText, c.Message);
        EXPECT_EQ(PointCnt, c.Stored);
    }
}

// A single point runs toward the zeros after it in the table, as a middle
// segment would; a count of 0 there is refused, even at (0, 0, 0), where
// those zeros repeat its position.
TEST_F(HermiteTest, SingleControlPointNeedsOneFrame)
{
    for (EndPointRecTyp At : {EndPointRecTyp(2, 0, 0), EndPointRecTyp(0, 0, 0)}) {
        SCOPED_TRACE(At.x);
        Reset_Tables();
        Points({Ctrl(At, {0, 0, 0}, 0)});
        Hermite3D();
        EXPECT_STREQ(FailText, "Generating Path: line 10: control point 1 has frame count 0; a "
                               "segment needs at least 1");
    }
}

// Fills the table with segments of the given frame counts, the last of them
// the final control point.
void Path(const std::vector<int16_t> &Frames)
{
    CtrlCnt = 0;
    for (int16_t f : Frames) {
        CtrlLine[CtrlCnt] = CtrlCnt + 1;
        CPoints[CtrlCnt] = Ctrl({float(CtrlCnt), 0, 0}, {1, 0, 0}, f);
        CtrlCnt++;
    }
}

// Middle segments of 100 frames as many as fit in Total, one of what is left
// and a last segment of 2 frames (Total - 2 asked in all but the last).
std::vector<int16_t> Hundreds_Then(long Total, std::vector<int16_t> Before)
{
    long Left = Total - 2;
    for (int16_t f : Before)
        Left -= f;
    std::vector<int16_t> Frames = Before;
    for (; Left > 100; Left -= 100)
        Frames.push_back(100);
    Frames.push_back(static_cast<int16_t>(Left));
    Frames.push_back(2);
    Frames.push_back(0);
    return Frames;
}

// The refusal of a path that asks for n positions.
std::string Too_Long(long n)
{
    return "Generating Path: the control points ask for " + std::to_string(n) +
           " positions; at most " + std::to_string(MaxPoints) +
           " fit: split the path into parts (see \"Long paths\" in docs/guide.md)";
}

TEST_F(HermiteTest, PositionTableLimit)
{
    std::vector<int16_t> Largest(MaxCtrl, 32767); // every point, the largest count
    std::vector<int16_t> AllOnes(MaxCtrl, 1); // every point, one frame each but the last two
    AllOnes[MaxCtrl - 2] = 2;
    AllOnes[MaxCtrl - 1] = 0;
    struct Case {
        const char *Why;
        std::vector<int16_t> Frames;
        long Asked; // positions asked for; at most MaxPoints fit
    } Cases[] = {
        {"exactly the table", Hundreds_Then(MaxPoints, {}), MaxPoints},
        {"one position more than the table", Hundreds_Then(MaxPoints + 1, {}), MaxPoints + 1},
        // The same frame total, but 107 frames yield 108 positions.
        {"the table's total with an extra frame", Hundreds_Then(MaxPoints, {107}), MaxPoints + 1},
        {"the table's total less one, and an extra frame", Hundreds_Then(MaxPoints - 1, {107}),
         MaxPoints},
        {"every control point the table holds", AllOnes, MaxCtrl},
        // A last segment of the largest count: its float steps give two more.
        {"one segment far longer than the table", {32767, 0}, 32769},
        // Many segments of the largest frame count are counted to their end.
        {"many segments of the largest count",
         {1, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 2, 0},
         327683},
        // A middle segment of 32767 frames gives 32768, the last one 32769.
        {"every control point with the largest count", Largest, 32765L * 32768 + 32769},
        // Past the table a divisor's count is taken from its segment before;
        // a last segment of the same divisor takes a step more than a middle
        // one (107 frames in the middle give 108, 108 at the end 109).
        {"a divisor past the table in the middle and at the end",
         {32767, 107, 107, 108, 0}, 32768 + 108 + 108 + 109},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        Reset_Tables();
        Path(c.Frames);
        Hermite3D();
        if (c.Asked <= MaxPoints) {
            EXPECT_STREQ(FailText, "");
            EXPECT_EQ(PointCnt, c.Asked);
        } else {
            EXPECT_EQ(FailText, Too_Long(c.Asked));
            EXPECT_EQ(PointCnt, MaxPoints); // stepped to the end, the table filled and no more
        }
    }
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

// The rules of the animators' guide in docs/guide.md and the manual page.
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

// Where the extra frame of a long segment lies: on a middle segment at a t
// just below 1, so that the path all but halts for a frame before the next
// point; on the last segment a step beyond the last point, after a frame on
// it.  Along x = 107 t the steps are 1 unit.
TEST_F(GuideTest, WhereAnExtraFrameLies)
{
    Points({Ctrl({0, 0, 0}, {107, 0, 0}, 107), Ctrl({107, 0, 0}, {107, 0, 0}, 2),
            Ctrl({214, 0, 0}, {107, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 110);
    EXPECT_NEAR(VPoints[106].x, 106, 1e-3f);
    EXPECT_LT(VPoints[108].x - VPoints[107].x, 1e-3f); // the halt
    EXPECT_EQ(VPoints[108].x, 107);                    // the next point, on time
    Reset_Tables();
    Points({Ctrl({0, 0, 0}, {107, 0, 0}, 108), Ctrl({107, 0, 0}, {107, 0, 0}, 0)});
    Generate();
    ASSERT_EQ(PointCnt, 109);
    EXPECT_NEAR(VPoints[107].x, 107, 1e-3f); // the last point
    EXPECT_NEAR(VPoints[108].x, 108, 2e-3f); // a step beyond it
}

// The distance from each frame to the next, from frame From up to To.
void Expect_Speed(int From, int To, float Speed)
{
    for (int k = From; k < To; k++) {
        float dx = VPoints[k + 1].x - VPoints[k].x, dz = VPoints[k + 1].z - VPoints[k].z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), Speed, 2e-5f) << "frame " << k;
    }
}

// Tangents equal to the segment's chord make it a straight line at an even
// speed (on a curve the speed varies: see CircleRuleTangents); at a join the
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

// A point repeated with zero tangents holds the path still: the first copy's
// frame count h shows the point on h + 1 frames in a row (the hold segment's
// h frames, then the copy starting the next segment), so a 10-frame stop
// takes 9; at the end of a path, where the copy is the last point, on h.
TEST_F(GuideTest, ZeroTangentsMakeAHold)
{
    struct Case {
        int16_t h;
        bool AtTheEnd;
        int Shown; // frames on the point, from frame 5
    } Cases[] = {{1, false, 2}, {4, false, 5}, {9, false, 10}, {2, true, 2}, {10, true, 10}};
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << (c.AtTheEnd ? " at the end" : ""));
        Reset_Tables();
        if (c.AtTheEnd)
            Points({Ctrl({0, 0, 0}, {2, 0, 0}, 5), Ctrl({2, 1, 0}, {0, 0, 0}, c.h),
                    Ctrl({2, 1, 0}, {0, 0, 0}, 0)});
        else
            Points({Ctrl({0, 0, 0}, {2, 0, 0}, 5), Ctrl({2, 1, 0}, {0, 0, 0}, c.h),
                    Ctrl({2, 1, 0}, {0, 0, 0}, 5), Ctrl({4, 0, 0}, {2, 0, 0}, 0)});
        Generate();
        ASSERT_EQ(PointCnt, 5 + c.h + (c.AtTheEnd ? 0 : 5));
        for (int k = 5; k < 5 + c.Shown; k++) {
            EXPECT_NEAR(VPoints[k].x, 2, 1e-6f) << "frame " << k;
            EXPECT_NEAR(VPoints[k].y, 1, 1e-6f) << "frame " << k;
        }
        EXPECT_EQ(VPoints[5].x, 2); // the hold's first frame and the copy: exactly
        EXPECT_NE(VPoints[4].x, 2);
        if (!c.AtTheEnd) {
            EXPECT_EQ(VPoints[5 + c.h].x, 2);
            EXPECT_NE(VPoints[5 + c.Shown].x, 2);
        }
    }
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

// Puts control point k into the table directly, for paths built in a loop.
void Put(int k, EndPointRecTyp Vpt, EndPointRecTyp DVpt, int16_t Frames)
{
    CtrlLine[k] = 10 * (k + 1);
    CPoints[k] = Ctrl(Vpt, DVpt, Frames);
    if (CtrlCnt < k + 1)
        CtrlCnt = static_cast<int16_t>(k + 1);
}

// The distance from frame k to frame k + 1, in all three coordinates.
double Step(int k)
{
    return std::sqrt(std::pow(double(VPoints[k + 1].x) - VPoints[k].x, 2) +
                     std::pow(double(VPoints[k + 1].y) - VPoints[k].y, 2) +
                     std::pow(double(VPoints[k + 1].z) - VPoints[k].z, 2));
}

// Into a stop: a segment that ends with a zero tangent covers its chord in
// its steps, so with a start tangent equal to the chord it speeds up by a
// third before it stops; with the stop half the start tangent away and as
// many steps as the segment before, it brakes evenly from the speed it came
// in with.  Out of a stop, mirrored.
TEST_F(GuideTest, StopsWithoutASurge)
{
    struct Case {
        bool Starting;       // from rest, instead of into a stop
        float Chord;         // of the segment at rest at one end
        double Fastest;      // on it, in units a frame
    } Cases[] = {{false, 4, 0.532}, {false, 2, 0.38}, {true, 4, 0.532}, {true, 2, 0.38}};
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << (c.Starting ? "starting" : "stopping") << ", chord "
                                        << c.Chord);
        Reset_Tables();
        // Even segments of 4 units in 10 steps (0.4 a frame) beside the one at rest.
        if (c.Starting)
            Points({Ctrl({0, 0, 0}, {0, 0, 0}, 10), Ctrl({c.Chord, 0, 0}, {4, 0, 0}, 11),
                    Ctrl({c.Chord + 4, 0, 0}, {4, 0, 0}, 0)});
        else
            Points({Ctrl({0, 0, 0}, {4, 0, 0}, 10), Ctrl({4, 0, 0}, {4, 0, 0}, 11),
                    Ctrl({4 + c.Chord, 0, 0}, {0, 0, 0}, 0)});
        Generate();
        ASSERT_EQ(PointCnt, 21);
        int From = c.Starting ? 0 : 10; // the frames of the segment at rest at one end
        double Fastest = 0;
        for (int k = From; k < From + 10; k++)
            Fastest = std::max(Fastest, Step(k));
        EXPECT_NEAR(Fastest, c.Fastest, 0.001);
        if (c.Chord == 2) {
            // The speed changes by the same 0.04 a frame on every frame.
            for (int k = From; k < From + 9; k++)
                EXPECT_NEAR(std::fabs(Step(k + 1) - Step(k)), 0.04, 1e-5) << "frame " << k;
            EXPECT_NEAR(Step(c.Starting ? 10 : 9), 0.4, 1e-5); // the even side, unchanged
        }
    }
}

// A loop through n points evenly spread on a circle of radius 10, with
// tangents of length L along the circle, 24 steps a segment (the last with
// one frame more, as for any loop).  Gives the smallest and largest distance
// from the centre and the largest step over the smallest, frames 0 to the
// last but one (the last is frame 0 again).
struct Round {
    double MinRadius, MaxRadius, SpeedRatio;
};
Round Circle_Loop(int n, double L)
{
    Reset_Tables();
    const double Pi = std::acos(-1.0);
    for (int k = 0; k <= n; k++) {
        double a = 2 * Pi * k / n;
        Put(k, {float(10 * std::cos(a)), 0, float(10 * std::sin(a))},
            {float(-L * std::sin(a)), 0, float(L * std::cos(a))}, k == n - 1 ? 25 : 24);
    }
    Hermite3D();
    EXPECT_STREQ(FailText, "");
    Round r = {1e9, 0, 0};
    double Slowest = 1e9, Fastest = 0;
    for (int k = 0; k < PointCnt - 1; k++) {
        double Radius = std::hypot(double(VPoints[k].x), double(VPoints[k].z));
        r.MinRadius = std::min(r.MinRadius, Radius);
        r.MaxRadius = std::max(r.MaxRadius, Radius);
        Slowest = std::min(Slowest, Step(k));
        Fastest = std::max(Fastest, Step(k));
    }
    r.SpeedRatio = Fastest / Slowest;
    return r;
}

// The circle rule: n points on a circle of radius r with tangents of
// 4 tan(pi / 2n) r put the middle of every arc on the circle (frames 12, 36,
// ... at 24 steps a segment) and the rest a little outside it; the speed
// varies by the few per cent the guide gives, so it is not exactly even on
// a curve.  Catmull-Rom tangents on four points (r) make a rounded diamond,
// 12 % inside the circle, its speed varying 1.7 times.
TEST_F(GuideTest, CircleRuleTangents)
{
    const double Pi = std::acos(-1.0);
    struct Case {
        int n;
        double Outside, Speed; // as the guide gives them: at most, and rounded
    } Cases[] = {{3, 0.00155, 1.13}, {4, 0.0003, 1.07}, {6, 0.0003, 1.03}, {8, 0.0003, 1.02}};
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.n);
        Round r = Circle_Loop(c.n, 4 * std::tan(Pi / (2 * c.n)) * 10);
        for (int k = 12; k < 24 * c.n; k += 24)
            EXPECT_NEAR(std::hypot(VPoints[k].x, VPoints[k].z), 10, 2e-5) << "frame " << k;
        EXPECT_NEAR(r.MinRadius, 10, 2e-5);
        EXPECT_LE(r.MaxRadius, 10 * (1 + c.Outside));
        EXPECT_NEAR(r.SpeedRatio, c.Speed, 0.005);
    }
    Round Diamond = Circle_Loop(4, 10 * std::sin(2 * Pi / 4));
    EXPECT_NEAR(Diamond.MinRadius, 8.84, 0.01);
    EXPECT_NEAR(Diamond.SpeedRatio, 1.7, 0.05);
}

// A sharp corner at P: P with the incoming tangent and frame count 0, then P
// again with the outgoing tangent and the frames of the next segment.  P is
// shown on one frame, on which both points land; the path comes in at the
// incoming speed and leaves at once at the outgoing one, the tangent T over
// the segment's steps S (its frame count, one less on the last segment).
// Corners in a row are one corner: the tangents between never show.
TEST_F(GuideTest, SharpCornerWithoutAStop)
{
    const EndPointRecTyp P(-4, 0, 0), In(4, -12, 0), Out(3.5f, 9, 0);
    struct Case {
        bool OutgoingIsLast;
        int Corners; // points at P with a count of 0
    } Cases[] = {{false, 1}, {true, 1}, {false, 3}};
    std::vector<EndPointRecTyp> OneCorner;
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << (c.OutgoingIsLast ? "last" : "middle") << ", "
                                        << c.Corners << " corners");
        Reset_Tables();
        Put(0, {-8, 2, 0}, {4, 8, 0}, 24);
        Put(1, P, In, 0);
        for (int k = 2; k <= c.Corners; k++)
            Put(k, P, {0, 50, 50}, 0); // never used
        int Out1 = c.Corners + 1;
        Put(Out1, P, Out, 21);
        Put(Out1 + 1, {-0.5f, 0, 0}, {3.5f, -9, 0}, 20);
        if (!c.OutgoingIsLast)
            Put(Out1 + 2, {3, 1, 0}, {3.5f, 0, 0}, 0);
        Generate();
        ASSERT_EQ(PointCnt, 24 + 21 + (c.OutgoingIsLast ? 0 : 20));
        // The corner is frame 24, exactly on P, and only there.
        EXPECT_EQ(VPoints[24].x, P.x);
        EXPECT_EQ(VPoints[24].y, P.y);
        EXPECT_NE(VPoints[23].x, P.x);
        EXPECT_NE(VPoints[25].x, P.x);
        for (int k = 1; k <= Out1; k++)
            EXPECT_EQ(KeyFrame[k], 24) << "point " << k + 1;
        EXPECT_EQ(KeyFrame[Out1 + 1], c.OutgoingIsLast ? 44 : 45);
        int S = c.OutgoingIsLast ? 20 : 21;
        double Outgoing = std::hypot(Out.x, Out.y) / S, Incoming = std::hypot(In.x, In.y) / 24;
        EXPECT_NEAR(Step(24), Outgoing, 0.1 * Outgoing);
        EXPECT_NEAR(Step(23), Incoming, 0.1 * Incoming);
        for (int k = 0; k < PointCnt - 1; k++)
            EXPECT_GT(Step(k), 0.1) << "frame " << k;
        if (c.OutgoingIsLast)
            continue;
        std::vector<EndPointRecTyp> Path(VPoints, VPoints + PointCnt);
        if (c.Corners == 1)
            OneCorner = Path;
        else
            for (int k = 0; k < PointCnt; k++)
                EXPECT_TRUE(memcmp(&Path[k], &OneCorner[k], sizeof Path[k]) == 0) << "frame " << k;
    }
}

// The corner of a 1-frame segment: P with the incoming tangent and frame
// count 1, then the next point one step along the outgoing tangent T, at
// P + T / S, where S is the outgoing segment's steps.  P is shown on one
// frame and the path moves on at the outgoing speed, but the curve from P
// to that point, which no frame shows, loops (the motion's values count
// it).  Repeating P instead stops the path there for one frame.
TEST_F(GuideTest, OneFrameSegmentBeforeAStep)
{
    const EndPointRecTyp P(-4, 0, 0), In(4, -12, 0), Out(3.5f, 9, 0);
    struct Case {
        bool OutgoingIsLast, RepeatP;
    } Cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message() << (c.OutgoingIsLast ? "last" : "middle")
                                        << (c.RepeatP ? ", P repeated" : ""));
        Reset_Tables();
        int S = c.OutgoingIsLast ? 19 : 20;
        EndPointRecTyp Q(P.x + Out.x / S, P.y + Out.y / S, P.z + Out.z / S);
        if (c.RepeatP)
            Q = P;
        Put(0, {-8, 2, 0}, {4, 8, 0}, 24);
        Put(1, P, In, 1);
        Put(2, Q, Out, 20);
        Put(3, {-0.5f, 0, 0}, {3.5f, -9, 0}, 20);
        if (!c.OutgoingIsLast)
            Put(4, {3, 1, 0}, {3.5f, 0, 0}, 0);
        Generate();
        // The corner is frame 24, exactly on P.
        EXPECT_EQ(VPoints[24].x, P.x);
        EXPECT_EQ(VPoints[24].y, P.y);
        double Outgoing = std::hypot(Out.x, Out.y) / S;
        if (c.RepeatP) {
            EXPECT_EQ(Step(24), 0);
            continue;
        }
        EXPECT_NEAR(Step(24), Outgoing, 1e-6);
        EXPECT_NEAR(Step(25), Outgoing, 0.1 * Outgoing);
        // Into the corner at the incoming speed, and nowhere a stop.
        EXPECT_NEAR(Step(23), std::hypot(In.x, In.y) / 24, 0.1 * std::hypot(In.x, In.y) / 24);
        for (int k = 0; k < PointCnt - 1; k++)
            EXPECT_GT(Step(k), 0.1) << "frame " << k;
    }
}

// Past 1000 frames, in two parts: part 2 starts on part 1's last point, part
// 1's last segment has one frame more than its steps, and part 2 takes over
// on that last frame.  Along a straight line of segments of 100 steps the
// spacing then stays even across the hand-over; without the extra frame
// part 1's last segment takes 99 steps, 1 % longer each.  Ten such segments
// do not fit in one part; nine do.
TEST_F(GuideTest, SplitPathKeepsItsSpacing)
{
    // A part of Segments segments of 6 units along x from Start, 100 steps
    // each, the last with the given frame count; its positions' x.
    auto Part = [](float Start, int Segments, int16_t LastFrames) {
        Reset_Tables();
        for (int k = 0; k <= Segments; k++)
            Put(k, {Start + 6 * k, 0, 0}, {6, 0, 0},
                k == Segments - 1 ? LastFrames : (k == Segments ? 0 : 100));
        Hermite3D();
        std::vector<float> x;
        for (int k = 0; k < PointCnt; k++)
            x.push_back(VPoints[k].x);
        return x;
    };
    std::vector<float> Part1 = Part(0, 9, 101), Part2 = Part(54, 6, 101);
    ASSERT_STREQ(FailText, "");
    ASSERT_EQ(Part1.size(), 901u);
    // The scene's choice: frames below N1 - 1 from part 1, the rest from part 2.
    const int N1 = int(Part1.size());
    std::vector<float> Shown(Part1.begin(), Part1.end() - 1);
    Shown.insert(Shown.end(), Part2.begin(), Part2.end());
    EXPECT_EQ(Shown[N1 - 1], 54); // the hand-over frame is part 2's first point
    for (size_t k = 0; k + 1 < Shown.size(); k++)
        EXPECT_NEAR(Shown[k + 1] - Shown[k], 0.06, 2e-5) << "frame " << k;

    std::vector<float> Short = Part(0, 9, 100);
    EXPECT_NEAR(Short[899] - Short[898], 6.0 / 99, 2e-5);

    // One position more than fits: 100-frame middle segments and a last
    // one that ends a frame past the table.
    const int Middles = (MaxPoints - 1) / 100;
    Part(0, Middles + 1, static_cast<int16_t>(MaxPoints + 1 - 100 * Middles));
    EXPECT_EQ(FailText, Too_Long(MaxPoints + 1));
}

// Where the last frame lies.  Its parameter t ends within 1.5e-6 of 1 for
// last segments of up to 107 frames (1.4e-6 at 103 frames), exactly on 1
// when the frame count minus 1 is a power of two; the last frame is then the
// last point plus the end tangent times (t - 1), rounded to a float: off by
// at most 1.5e-6 times the tangent plus half a float step, and exactly on
// the point when the end tangent is zero.
TEST_F(GuideTest, WhereTheLastFrameLies)
{
    const EndPointRecTyp P1(-105.5f, 3, 99), P2(108.8f, -97, 0.5f), T1(-7.9f, 40, 12),
        T2(30, -100, 0);
    double Worst = 0; // of |t - 1|
    for (int16_t F = 2; F <= 107; F++) {
        SCOPED_TRACE(F);
        bool PowerOfTwo = ((F - 1) & (F - 2)) == 0;
        // t itself: on the straight segment x = t from 0 to 1, t - 1 is where
        // the last frame ends.
        Reset_Tables();
        Points({Ctrl({0, 0, 0}, {1, 0, 0}, F), Ctrl({1, 0, 0}, {1, 0, 0}, 0)});
        Generate();
        ASSERT_EQ(PointCnt, F);
        float End = VPoints[F - 1].x - 1;
        EXPECT_LE(std::fabs(End), 1.5e-6);
        if (PowerOfTwo) {
            EXPECT_EQ(End, 0);
        }
        Worst = std::max(Worst, double(std::fabs(End)));

        const float Want[3] = {P2.x, P2.y, P2.z}, Tangent[3] = {T2.x, T2.y, T2.z};
        for (bool ZeroTangent : {false, true}) {
            Reset_Tables();
            Points({Ctrl(P1, T1, F), Ctrl(P2, ZeroTangent ? EndPointRecTyp() : T2, 0)});
            Generate();
            const float Got[3] = {VPoints[F - 1].x, VPoints[F - 1].y, VPoints[F - 1].z};
            for (int c = 0; c < 3; c++) {
                SCOPED_TRACE(testing::Message() << "coordinate " << c
                                                << (ZeroTangent ? ", zero end tangent" : ""));
                float Size = std::fabs(Want[c]);
                double Off = std::fabs(double(Got[c]) - Want[c]);
                double HalfStep = (double(std::nextafter(Size, FLT_MAX)) - Size) / 2;
                if (PowerOfTwo || ZeroTangent) {
                    EXPECT_EQ(Got[c], Want[c]);
                }
                EXPECT_LE(Off, 1.5e-6 * std::fabs(Tangent[c]) + HalfStep);
                // Exactly the end tangent times (t - 1), rounded to a float.
                long double Along = ZeroTangent ? 0 : Tangent[c];
                EXPECT_EQ(Got[c], float((long double)Want[c] + Along * End));
            }
        }
    }
    EXPECT_GT(Worst, 1.4e-6); // the bound is reached: "a few millionths" of a unit it is not
}

// --motion and --even-speed in the generator: the velocity, the direction
// where the path stops, the distance along the curve, the even placement of
// the frames, and the same bits in both arithmetics.
#include "path/hermite.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "path/motion.h"
#include "support/stage_fixture.h"

namespace {

class MotionTest : public StageTest {
protected:
    // Runs the generator with the options; expects success.
    void Generate(bool Motion, bool Even)
    {
        MotionOption = Motion;
        EvenSpeedOption = Even;
        Hermite3D();
        ASSERT_STREQ(FailText, "");
    }

    static float Gap(const EndPointRecTyp &a, const EndPointRecTyp &b)
    {
        return std::hypot(std::hypot(a.x - b.x, a.y - b.y), a.z - b.z);
    }

    static float Norm(const EndPointRecTyp &a) { return std::hypot(std::hypot(a.x, a.y), a.z); }
};

#define EXPECT_VEC(v, X, Y, Z)                                                                     \
    do {                                                                                           \
        EXPECT_NEAR((v).x, X, 1e-6);                                                               \
        EXPECT_NEAR((v).y, Y, 1e-6);                                                               \
        EXPECT_NEAR((v).z, Z, 1e-6);                                                               \
    } while (0)

// The velocity is dP/dt times the step of t per frame, from the segment
// that starts on a key point's frame; on a straight line the distance is
// the position's own, and the direction the line's.
TEST_F(MotionTest, VelocityAndDistanceOnALine)
{
    // 0 to 4 along x: 4 frames, speed 1 at the start; then 4 to 10 in 6
    // frames with zero end tangent (t steps 1/5 on the last segment).
    Points({Ctrl({0, 0, 0}, {4, 0, 0}, 4), Ctrl({4, 0, 0}, {4, 0, 0}, 6),
            Ctrl({10, 0, 0}, {0, 0, 0}, 0)});
    ASSERT_NO_FATAL_FAILURE(Generate(true, false));
    ASSERT_EQ(PointCnt, 10);
    EXPECT_VEC(VVel[0], 1, 0, 0);   // tangent 4 over 4 frames
    EXPECT_VEC(VVel[4], 0.8, 0, 0); // the next segment's: tangent 4 over 5 steps
    EXPECT_VEC(VVel[9], 0, 0, 0);   // at rest on the last point
    for (int k = 0; k < PointCnt; k++) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(VDist[k], VPoints[k].x, 2e-6);
        EXPECT_VEC(VDir[k], 1, 0, 0); // the last frame: the way it arrived
    }
}

// Where the velocity is zero the direction is the one the path arrived in,
// kept through a hold; before the path first moves, the one it will move
// in; a path that never moves looks along +z.  At an even speed a frame on
// a key point already moves on, in the direction it leaves in.
TEST_F(MotionTest, DirectionWhereThePathStops)
{
    struct Case {
        const char *Why;
        std::initializer_list<CtrlRecTyp> Path;
        bool Even;
        int Frame;
        float x, y, z;
    } Cases[] = {
        {"a start at rest: the way it will move",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 4), Ctrl({0, 3, 0}, {0, 0, 0}, 0)}, false, 0, 0, 1, 0},
        {"a hold first, then a move",
         {Ctrl({1, 1, 1}, {0, 0, 0}, 3), Ctrl({1, 1, 1}, {0, 0, 0}, 4),
          Ctrl({1, 1, -5}, {0, 0, 0}, 0)},
         false, 1, 0, 0, -1},
        {"a stop on a key point: the way it arrived",
         {Ctrl({0, 0, 0}, {2, 0, 0}, 4), Ctrl({2, 0, 0}, {0, 0, 0}, 4),
          Ctrl({2, 2, 0}, {0, 2, 0}, 0)},
         false, 4, 1, 0, 0},
        {"the same stop at an even speed: the way it leaves",
         {Ctrl({0, 0, 0}, {2, 0, 0}, 4), Ctrl({2, 0, 0}, {0, 0, 0}, 4),
          Ctrl({2, 2, 0}, {0, 2, 0}, 0)},
         true, 4, 0, 1, 0},
        {"a hold after a move: the way it arrived, on every frame",
         {Ctrl({0, 0, 0}, {0, 0, 3}, 3), Ctrl({0, 0, 3}, {0, 0, 0}, 5),
          Ctrl({0, 0, 3}, {0, 0, 0}, 3), Ctrl({4, 0, 3}, {0, 0, 0}, 0)},
         false, 6, 0, 0, 1},
        {"the same hold at an even speed",
         {Ctrl({0, 0, 0}, {0, 0, 3}, 3), Ctrl({0, 0, 3}, {0, 0, 0}, 5),
          Ctrl({0, 0, 3}, {0, 0, 0}, 3), Ctrl({4, 0, 3}, {0, 0, 0}, 0)},
         true, 6, 0, 0, 1},
        // A corner: a count of 0 before a point that repeats the position.
        {"a hold, then a corner: the way the path leaves the corner",
         {Ctrl({1, 1, 1}, {0, 0, 0}, 3), Ctrl({1, 1, 1}, {0, 0, 0}, 0),
          Ctrl({1, 1, 1}, {0, 0, -2}, 4), Ctrl({1, 1, -5}, {0, 0, 0}, 0)},
         false, 0, 0, 0, -1},
        {"a corner that stops: the way it arrived",
         {Ctrl({0, 0, 0}, {2, 0, 0}, 4), Ctrl({2, 0, 0}, {2, 0, 0}, 0),
          Ctrl({2, 0, 0}, {0, 0, 0}, 4), Ctrl({2, 2, 0}, {0, 2, 0}, 0)},
         false, 4, 1, 0, 0},
        {"the same corner at an even speed: the way it leaves",
         {Ctrl({0, 0, 0}, {2, 0, 0}, 4), Ctrl({2, 0, 0}, {2, 0, 0}, 0),
          Ctrl({2, 0, 0}, {0, 0, 0}, 4), Ctrl({2, 2, 0}, {0, 2, 0}, 0)},
         true, 4, 0, 1, 0},
        {"a path that never moves",
         {Ctrl({5, 5, 5}, {0, 0, 0}, 3), Ctrl({5, 5, 5}, {0, 0, 0}, 0)}, false, 1, 0, 0, 1},
        {"a single point, moving toward the zero entry",
         {Ctrl({2, 0, 0}, {0, 0, 0}, 2)}, false, 0, -1, 0, 0},
        {"the end at rest: the way it arrived",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 3), Ctrl({0, -2, 0}, {0, 0, 0}, 0)}, false, 2, 0, -1, 0},
        // The last frame at t = 1.0000014, where the curve has turned back.
        {"a last frame just past an end at rest: the way it arrived",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 104), Ctrl({1, 0, 0}, {0, 0, 0}, 0)}, false, 103, 1, 0, 0},
        {"the extra frame past an end at rest: the way it arrived",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 108), Ctrl({0, 0, 1}, {0, 0, 0}, 0)}, true, 108, 0, 0, 1},
        // Tangents so large that d2P/dt2 is beyond the range of a float.
        {"a hold after a loop out and back: the way it arrived",
         {Ctrl({0, 0, 0}, {3e38f, 0, 0}, 10), Ctrl({0, 0, 0}, {0, 0, 0}, 10),
          Ctrl({1, 0, 0}, {0, 0, 0}, 0)},
         false, 10, -1, 0, 0},
        {"a start at rest at an even speed: the way it leaves",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 10), Ctrl({0, 0, 0}, {3e38f, 0, 0}, 0)}, true, 0, -1, 0, 0},
        {"a start at rest: the way it will move",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 10), Ctrl({0, 0, 0}, {0, 3e38f, 0}, 0)}, false, 0, 0, -1, 0},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        Reset_Tables();
        Points(c.Path);
        ASSERT_NO_FATAL_FAILURE(Generate(true, c.Even));
        ASSERT_LT(c.Frame, PointCnt);
        EXPECT_VEC(VDir[c.Frame], c.x, c.y, c.z);
        for (int k = 0; k < PointCnt; k++)
            EXPECT_NEAR(Norm(VDir[k]), 1, 1e-6) << "frame " << k;
    }
}

// At an even speed the frames of a segment lie at equal distances along it,
// on the same frame count, the key points on their frames; the velocity is
// that of the even motion (the segment's length per frame), and the
// distance grows by it.  Without --even-speed the same segment speeds up.
TEST_F(MotionTest, EvenSpeedAlongACurve)
{
    // A quarter turn that starts slowly, then a straight piece.
    Points({Ctrl({0, 0, 0}, {0, 0, 1}, 20), Ctrl({5, 0, 5}, {8, 0, 0}, 10),
            Ctrl({9, 0, 5}, {4, 0, 0}, 0)});
    ASSERT_NO_FATAL_FAILURE(Generate(true, false));
    int16_t Count = PointCnt;
    float UnevenFirst = Gap(VPoints[0], VPoints[1]), UnevenLast = Gap(VPoints[18], VPoints[19]);
    EXPECT_GT(UnevenLast, 2 * UnevenFirst);
    ASSERT_NO_FATAL_FAILURE(Generate(true, true));
    ASSERT_EQ(PointCnt, Count);
    EXPECT_EQ(VPoints[0].x, 0);
    EXPECT_EQ(VPoints[20].x, 5);
    EXPECT_EQ(VPoints[20].z, 5);
    EXPECT_EQ(VPoints[29].x, 9);
    float Step = VDist[1] - VDist[0]; // the first segment's length per frame
    for (int k = 0; k < 20; k++) {
        SCOPED_TRACE(k);
        // Chords of equal arcs on a gentle curve: equal within a little.
        EXPECT_NEAR(Gap(VPoints[k], VPoints[k + 1]), Step, 5e-3 * Step);
        EXPECT_NEAR(VDist[k + 1] - VDist[k], Step, 1e-5);
        EXPECT_NEAR(Norm(VVel[k]), Step, 1e-5);
    }
    EXPECT_NEAR(VDist[20], 20 * Step, 1e-4);
    for (int k = 20; k < 29; k++)
        EXPECT_NEAR(Gap(VPoints[k], VPoints[k + 1]), 4.0f / 9, 1e-5) << k;
}

// The extra frame of a long last segment lies beyond its end, where the
// curve goes on as it does without the option.
TEST_F(MotionTest, EvenSpeedBeyondTheEnd)
{
    Points({Ctrl({0, 0, 0}, {1, 2, 0}, 108), Ctrl({3, 0, 0}, {1, -2, 0}, 0)});
    ASSERT_NO_FATAL_FAILURE(Generate(true, false));
    ASSERT_EQ(PointCnt, 109);
    EndPointRecTyp Beyond = VPoints[108], VelBeyond = VVel[108];
    float DistBeyond = VDist[108];
    ASSERT_NO_FATAL_FAILURE(Generate(true, true));
    ASSERT_EQ(PointCnt, 109);
    EXPECT_EQ(memcmp(&VPoints[108], &Beyond, sizeof Beyond), 0);
    EXPECT_EQ(memcmp(&VVel[108], &VelBeyond, sizeof VelBeyond), 0);
    EXPECT_EQ(VDist[108], DistBeyond);
    EXPECT_GT(VDist[108], VDist[107]);
}

// At a corner (a count of 0 before a point that repeats the position) the
// path turns on the frame that shows the point: that frame's velocity and
// direction are the ones the next segment leaves with, and the distance grows
// by about the step between frames all along, across the corner too, the
// curve from the point to its copy, which no frame shows, left out.  Corners
// in a row give the values of one, whatever the tangents between them (huge
// ones here, whose curves would overflow).  Likewise at an even speed.
TEST_F(MotionTest, CornersFollowTheShownPath)
{
    const EndPointRecTyp P(-4, 0, 0), In(4, -12, 0), Out(3.5f, 9, 0);
    for (bool Even : {false, true}) {
        EndPointRecTyp Vel[MaxPoints], Dir[MaxPoints];
        float Dist[MaxPoints];
        for (int Corners : {1, 3}) {
            SCOPED_TRACE(testing::Message() << Corners << " corners" << (Even ? ", even" : ""));
            Reset_Tables();
            std::vector<CtrlRecTyp> Path = {Ctrl({-8, 2, 0}, {4, 8, 0}, 24), Ctrl(P, In, 0)};
            for (int k = 1; k < Corners; k++)
                Path.push_back(Ctrl(P, {0, 3e38f, -3e38f}, 0));
            Path.push_back(Ctrl(P, Out, 21));
            Path.push_back(Ctrl({-0.5f, 0, 0}, {3.5f, -9, 0}, 0));
            for (const CtrlRecTyp &c : Path) {
                CtrlLine[CtrlCnt] = CtrlCnt + 1;
                CPoints[CtrlCnt++] = c;
            }
            ASSERT_NO_FATAL_FAILURE(Generate(true, Even));
            ASSERT_EQ(PointCnt, 45);
            EXPECT_EQ(VPoints[24].x, P.x);
            float Out_Norm = Norm(Out);
            EXPECT_VEC(VDir[24], Out.x / Out_Norm, Out.y / Out_Norm, 0);
            if (!Even)
                EXPECT_VEC(VVel[24], Out.x / 20, Out.y / 20, 0);
            for (int k = 0; k + 1 < PointCnt; k++) {
                SCOPED_TRACE(k);
                float Step = Gap(VPoints[k], VPoints[k + 1]);
                EXPECT_NEAR(VDist[k + 1] - VDist[k], Step, 0.01 * Step);
                EXPECT_NEAR(Norm(VVel[k]), Step, 0.15 * Step);
            }
            if (Corners == 1) {
                memcpy(Vel, VVel, sizeof Vel);
                memcpy(Dir, VDir, sizeof Dir);
                memcpy(Dist, VDist, sizeof Dist);
                continue;
            }
            EXPECT_EQ(memcmp(Vel, VVel, PointCnt * sizeof *Vel), 0);
            EXPECT_EQ(memcmp(Dir, VDir, PointCnt * sizeof *Dir), 0);
            EXPECT_EQ(memcmp(Dist, VDist, PointCnt * sizeof *Dist), 0);
        }
    }
}

// A motion beyond the range of a float is refused, as a position is: a
// velocity dP/dt at a frame, or at a node of the length table that an even
// placement builds, or a distance along the path.  The same paths without
// the option have finite positions and are written.  A bend or a turn
// beyond the range (huge tangents where the path stops) is no reason: it
// only gives a direction, which it still does.
TEST_F(MotionTest, MotionBeyondTheFloatRange)
{
    // Nodes of the length table lie at t = i/256.  Here dP/dt peaks at
    // t = 255/512, between two nodes, just beyond the largest float: its
    // nodes stay below it, but an even placement puts a frame near the peak
    // (its frames at equal steps of t miss it).
    const CtrlRecTyp PeakStart =
        Ctrl({-1.1386580245706854e+38f, 0, 0}, {5.275635695032982e+36f, 0, 0}, 107);
    const CtrlRecTyp PeakEnd = Ctrl({1.1386580245706854e+38f, 0, 0}, {0, 0, 0}, 0);
    // Out and back (0, 0, 0) to (0, 0, 0) with a huge start tangent: the
    // bend where it arrives at rest is 6e38.
    const CtrlRecTyp Loop = Ctrl({0, 0, 0}, {3e38f, 0, 0}, 100);
    const CtrlRecTyp Rest = Ctrl({0, 0, 0}, {0, 0, 0}, 0);
    const char *const Beyond12 = "Generating Path: line 10: the motion between control points 1 "
                                 "and 2 (its speed or distance) is beyond the range of a float";
    struct Case {
        const char *Why;
        std::vector<CtrlRecTyp> Path;
        bool Motion, Even;
        const char *Message; // "" for a path that is written
    } Cases[] = {
        {"a speed of 9e38 at t = 1/2, a node and a frame",
         {Ctrl({3e38f, 0, 0}, {0, 0, 0}, 5), Ctrl({-3e38f, 0, 0}, {0, 0, 0}, 0)}, true, false,
         Beyond12},
        {"without the options the positions are written",
         {Ctrl({3e38f, 0, 0}, {0, 0, 0}, 5), Ctrl({-3e38f, 0, 0}, {0, 0, 0}, 0)}, false, false, ""},
        {"a speed of 4.5e38 at the node t = 1/2, the length 3e38 within the range",
         {Ctrl({-1.5e38f, 0, 0}, {0, 0, 0}, 10), Ctrl({1.5e38f, 0, 0}, {0, 0, 0}, 0)}, false, true,
         Beyond12},
        {"a speed beyond the range only between nodes, where an even frame lands",
         {PeakStart, PeakEnd}, true, true, Beyond12},
        {"the same path: the table's nodes alone", {PeakStart, PeakEnd}, false, true, ""},
        {"the same path at its own speed: no frame near the peak", {PeakStart, PeakEnd}, true,
         false, ""},
        {"finite speeds, but back and forth until the distance passes 3.4e38",
         {Ctrl({5e37f, 0, 0}, {0, 0, 0}, 5), Ctrl({-5e37f, 0, 0}, {0, 0, 0}, 5),
          Ctrl({5e37f, 0, 0}, {0, 0, 0}, 5), Ctrl({-5e37f, 0, 0}, {0, 0, 0}, 5),
          Ctrl({5e37f, 0, 0}, {0, 0, 0}, 0)},
         true, false,
         "Generating Path: line 40: the motion between control points 4 and 5 (its speed or "
         "distance) is beyond the range of a float"},
        {"a bend of 6e38 where the loop arrives at rest", {Loop, Rest}, true, false, ""},
        {"the same at an even speed", {Loop, Rest}, true, true, ""},
        {"a bend of -6e38 where a path leaves at rest at an even speed",
         {Ctrl({0, 0, 0}, {0, 0, 0}, 100), Ctrl({0, 0, 0}, {3e38f, 0, 0}, 0)}, true, true, ""},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        Reset_Tables();
        for (const CtrlRecTyp &p : c.Path) { // on lines 10, 20 ... as Points puts them
            CtrlLine[CtrlCnt] = 10 * (CtrlCnt + 1);
            CPoints[CtrlCnt++] = p;
        }
        MotionOption = c.Motion;
        EvenSpeedOption = c.Even;
        Hermite3D_Soft();
        EXPECT_STREQ(FailText, c.Message);
        if (Native_Ext_Exact()) {
            FailText[0] = '\0';
            Hermite3D_Native();
            EXPECT_STREQ(FailText, c.Message);
        }
    }
}

// Whole random paths with both options in the two arithmetics, bit for bit.
TEST_F(MotionTest, BothArithmeticsAgree)
{
    if (!Native_Ext_Exact())
        GTEST_SKIP() << "long double is not the exact x87 format here";
    std::mt19937 Rng(23);
    std::uniform_real_distribution<float> Coord(-100, 100);
    for (int Path = 0; Path < 60; Path++) {
        Reset_Tables();
        int n = 1 + static_cast<int>(Rng() % 6);
        for (int k = 0; k < n; k++) {
            float Scale = std::ldexp(1.0f, static_cast<int>(Rng() % 40) - 20);
            bool Rest = Rng() % 4 == 0; // a stop: zero tangent
            CPoints[k] = Ctrl({Coord(Rng) * Scale, Coord(Rng), Coord(Rng) / Scale},
                              Rest ? EndPointRecTyp() : EndPointRecTyp(Coord(Rng) / Scale,
                                                                       Coord(Rng) * Scale,
                                                                       Coord(Rng)),
                              static_cast<int16_t>(2 + Rng() % 60));
        }
        CtrlCnt = static_cast<int16_t>(n);
        MotionOption = true;
        EvenSpeedOption = Path % 2 == 1;
        Hermite3D_Native();
        int16_t Count = PointCnt;
        std::string Fail = FailText;
        // Static: a full table's four copies are more than a thread's stack
        // holds on some systems.
        static EndPointRecTyp Pos[MaxPoints], Vel[MaxPoints], Dir[MaxPoints];
        static float Dist[MaxPoints];
        memcpy(Pos, VPoints, sizeof Pos);
        memcpy(Vel, VVel, sizeof Vel);
        memcpy(Dir, VDir, sizeof Dir);
        memcpy(Dist, VDist, sizeof Dist);
        FailText[0] = '\0';
        Hermite3D_Soft();
        SCOPED_TRACE(Path);
        ASSERT_EQ(PointCnt, Count);
        ASSERT_EQ(Fail, FailText);
        size_t n4 = static_cast<size_t>(Count) * sizeof(EndPointRecTyp);
        EXPECT_EQ(memcmp(Pos, VPoints, n4), 0);
        EXPECT_EQ(memcmp(Vel, VVel, n4), 0);
        EXPECT_EQ(memcmp(Dir, VDir, n4), 0);
        EXPECT_EQ(memcmp(Dist, VDist, static_cast<size_t>(Count) * sizeof(float)), 0);
    }
}

// The bits of a length in either arithmetic, for comparing two of them.
bool Same_Bits(long double a, long double b) { return memcmp(&a, &b, 10) == 0; }
bool Same_Bits(const SoftExt &a, const SoftExt &b)
{
    return a.Mant == b.Mant && a.Exp == b.Exp && a.Neg == b.Neg;
}
bool Same_Bits(const EndPointRecTyp &a, const EndPointRecTyp &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// Length and Unit skip the scaling of the method where it changes no bit:
// they must agree with the scaled reference on every vector, above all on
// those whose squared length lies at the edges of where the scaling is
// skipped (its float's exponent field 4 and 251), just beyond them, and on
// vectors of subnormal or huge components that the scaling alone takes.
template <class Ext> void Check_Unscaled_Lengths()
{
    std::mt19937 Rng(7);
    std::vector<EndPointRecTyp> Cases;
    // One component at each exponent, the others smaller or zero.
    for (int e = -149; e <= 127; e++)
        for (int Shape = 0; Shape < 4; Shape++) {
            float Big = std::ldexp(1.0f + static_cast<float>(Rng() % 1000) / 1000, e);
            if (!std::isfinite(Big))
                Big = FLT_MAX;
            float Small = Shape < 2 ? Big / 3 : 0;
            Cases.push_back(Shape % 2 == 0 ? EndPointRecTyp(Big, -Small, Small)
                                           : EndPointRecTyp(-Small, Small, -Big));
        }
    // Squared lengths on both sides of the fast range's ends: |w|^2 near
    // 2^(field - 127) for the fields 3, 4, 5, 250, 251, 252, 253.
    for (int Field : {3, 4, 5, 250, 251, 252, 253})
        for (int k = 0; k < 400; k++) {
            float Scale = std::ldexp(1.0f, (Field - 127) / 2);
            float a = Scale * (0.5f + static_cast<float>(Rng() % 100000) / 50000);
            float b = Scale * static_cast<float>(Rng() % 100000) / 100000;
            Cases.push_back(EndPointRecTyp(a, k % 2 ? b : 0, k % 3 ? -b / 2 : 0));
        }
    // A squared length just below the smallest normal float, 2^-126 (1 -
    // 0.79 2^-24): rounded to a float it is 2^-126, but scaled to 1 it
    // rounds to the float below 1, so the two first estimates differ.
    Cases.push_back(EndPointRecTyp(std::ldexp(16777215.0f, -87), std::ldexp(1.1f, -75), 0));
    // Vectors of random components over the float range.
    for (int k = 0; k < 20000; k++) {
        // Random bits, the three exponent fields within 8 of a random one.
        uint32_t Field = static_cast<uint32_t>(Rng() % 255);
        float c[3];
        for (float &v : c) {
            uint32_t Drop = static_cast<uint32_t>(Rng() % 8);
            uint32_t Bits = (static_cast<uint32_t>(Rng()) & 0x807FFFFFu) |
                            (Field > Drop ? Field - Drop : 0) << 23;
            memcpy(&v, &Bits, sizeof v);
        }
        Cases.push_back(EndPointRecTyp(c[0], c[1], c[2]));
    }
    int Checked = 0;
    for (const EndPointRecTyp &w : Cases) {
        if (motion::Is_Zero(w) || !motion::Is_Finite(w))
            continue;
        SCOPED_TRACE(testing::Message() << w.x << " " << w.y << " " << w.z);
        ASSERT_TRUE(Same_Bits(motion::Length<Ext>(w), motion::Scaled_Length<Ext>(w)));
        ASSERT_TRUE(Same_Bits(motion::Length_Or_Zero<Ext>(w), motion::Scaled_Length<Ext>(w)));
        ASSERT_TRUE(Same_Bits(motion::Unit<Ext>(w), motion::Scaled_Unit<Ext>(w)));
        motion::EndsRec<Ext> Ends;
        EndPointRecTyp Dir;
        ASSERT_TRUE(Ends.Direction_Of(w, Dir));
        ASSERT_TRUE(Same_Bits(Dir, motion::Scaled_Unit<Ext>(w)));
        Checked++;
    }
    EXPECT_GT(Checked, 20000);
    EXPECT_TRUE(Same_Bits(motion::Length_Or_Zero<Ext>(EndPointRecTyp(0, -0.0f, 0)), Ext(0)));
}

TEST(MotionLength, UnscaledAgreesWithScaled)
{
    Check_Unscaled_Lengths<SoftExt>();
    if (Native_Ext_Exact())
        Check_Unscaled_Lengths<long double>();
}

// The motion's weighted sums take P1 - P2 once per segment where that
// difference is exact (long double), or the blend of float products in
// integers (the software arithmetic): they must agree with the four terms
// summed one by one on every segment, above all where the positions'
// exponents lie 39 to 42 apart (the bound taken, and beyond it) and where a
// position or a tangent is zero, and where a coordinate stays put, so that
// the sum is a zero whose sign the four terms decide.
template <class Ext> void Check_Combine_With_Gap()
{
    std::mt19937 Rng(11);
    auto Any = [&](int e) {
        float v = std::ldexp(1.0f + static_cast<float>(Rng() & 0x7FFFFF) / 0x800000, e);
        return Rng() % 2 ? -v : v;
    };
    int Exact = 0, Inexact = 0;
    for (int k = 0; k < 20000; k++) {
        int e1 = static_cast<int>(Rng() % 200) - 100;
        int Gap = k % 4 == 0 ? 39 + static_cast<int>(Rng() % 4) : static_cast<int>(Rng() % 60);
        int e2 = Rng() % 2 ? e1 - Gap : e1 + Gap;
        CtrlRecTyp a{}, b{};
        a.Vpt = EndPointRecTyp(Any(e1), k % 7 == 0 ? 0 : Any(e2), Any(e1 - 140));
        b.Vpt = EndPointRecTyp(Any(e2), Any(e1), k % 5 == 0 ? 0 : Any(e2));
        a.DVpt = EndPointRecTyp(Any(e1), Any(e2), k % 2 ? 0 : Any(e2));
        b.DVpt = EndPointRecTyp(Any(e2), k % 2 ? 0 : Any(e1), Any(e1));
        // Zero tangents in a coordinate, of either sign: where that makes
        // every term of a sum zero (equal ends; W1 = 0 at t = 0 or 1), the
        // four terms decide the zero's sign.
        const float Zeros[] = {0.0f, -0.0f};
        if (k % 9 == 0) { // the coordinate stays put
            a.Vpt.y = k % 27 == 0 ? Any(e1) : Zeros[Rng() % 2];
            b.Vpt.y = k % 27 == 0 ? a.Vpt.y : Zeros[Rng() % 2];
            a.DVpt.y = Zeros[Rng() % 2];
            b.DVpt.y = Zeros[Rng() % 2];
        } else if (k % 9 == 3)
            a.DVpt.y = Zeros[Rng() % 2];
        else if (k % 9 == 6)
            b.DVpt.y = Zeros[Rng() % 2];
        motion::EndsRec<Ext> Ends;
        Ends.Take(a, b);
        (Ends.Exact ? Exact : Inexact)++;
        // The ends of the segment often, where weights are 0.
        float t = k % 8 == 1 ? 1 : k % 8 == 5 ? 0 : static_cast<float>(Rng() % 4097) / 4096;
        for (const motion::WeightsRecTyp &W : {motion::Velocity_Weights<Ext>(t),
                                            motion::Bend_Weights<Ext>(t), motion::Turn_Weights()}) {
            EndPointRecTyp Want(Ends.Combine(a.Vpt.x, b.Vpt.x, a.DVpt.x, b.DVpt.x, W),
                                Ends.Combine(a.Vpt.y, b.Vpt.y, a.DVpt.y, b.DVpt.y, W),
                                Ends.Combine(a.Vpt.z, b.Vpt.z, a.DVpt.z, b.DVpt.z, W));
            SCOPED_TRACE(testing::Message() << k << " gap " << Gap << " t " << t);
            ASSERT_TRUE(Same_Bits(Ends.Combine_Unchecked(W), Want));
        }
    }
    EXPECT_GT(Exact, 1000); // both roads taken
    EXPECT_GT(Inexact, 1000);
}

TEST(MotionCombine, ShortRoadsAgreeWithTheFourTerms)
{
    Check_Combine_With_Gap<SoftExt>();
    if (Native_Ext_Exact())
        Check_Combine_With_Gap<long double>();
}

// Where Exact_Difference says so, a - b has no rounding error in either
// arithmetic: the error of the rounded difference, found exactly by
// Fast2Sum (the larger operand first), is zero.  The pairs lie 38 to 42
// places apart, on both sides of the bound, with all sizes of significand.
template <class Ext> void Check_Exact_Differences()
{
    std::mt19937 Rng(5);
    int Taken = 0;
    for (int k = 0; k < 200000; k++) {
        int Gap = 38 + static_cast<int>(Rng() % 5);
        int e = static_cast<int>(Rng() % 180) - 90;
        float Big = std::ldexp(static_cast<float>(0x800000 | (Rng() & 0x7FFFFF)), e);
        float Small = std::ldexp(static_cast<float>(0x800000 | (Rng() & 0x7FFFFF)), e - Gap);
        if (Rng() % 2)
            Small = -Small;
        float a = Big, b = Small;
        if (Rng() % 2)
            std::swap(a, b);
        if (!motion::Exact_Difference(a, b))
            continue;
        Taken++;
        Ext s = Ext(Big) - Ext(Small);
        Ext z = s - Ext(Big);
        Ext Error = Ext(0) - Ext(Small) - z;
        SCOPED_TRACE(testing::Message() << a << " - " << b << ", gap " << Gap);
        ASSERT_TRUE(Same_Bits(Error, Ext(0)) || Same_Bits(Error, Ext(0) - Ext(0)));
    }
    EXPECT_GT(Taken, 50000);
}

TEST(MotionCombine, ExactDifferencesAreExact)
{
    Check_Exact_Differences<SoftExt>();
    if (Native_Ext_Exact())
        Check_Exact_Differences<long double>();
}

} // namespace

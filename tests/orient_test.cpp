// --orient in the generator: the up vector of every frame on straight
// lines, level turns, vertical loops, climbing turns, holds and paths that
// start straight up, its limits from frame to frame, and the same bits in
// both arithmetics.
#include "path/hermite.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "path/orient.h"
#include "support/stage_fixture.h"

namespace {

const double Degree = 3.14159265358979323846 / 180;

struct Vec {
    double x, y, z;
    Vec(const EndPointRecTyp &v) : x(v.x), y(v.y), z(v.z) {}
    Vec(double x, double y, double z) : x(x), y(y), z(z) {}
};
double Dot(const Vec &a, const Vec &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec &a, const Vec &b)
{
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Norm(const Vec &a) { return std::sqrt(Dot(a, a)); }
// The angle between two vectors, in degrees.
double Angle(const Vec &a, const Vec &b)
{
    return std::atan2(Norm(Cross(a, b)), Dot(a, b)) / Degree;
}

bool Same_Bits(const EndPointRecTyp &a, const EndPointRecTyp &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// A path turned by Heading degrees about y, the control points' positions
// and tangents alike.
std::vector<CtrlRecTyp> Turned(std::initializer_list<CtrlRecTyp> Path, double Heading)
{
    double c = std::cos(Heading * Degree), s = std::sin(Heading * Degree);
    auto Turn = [&](const EndPointRecTyp &v) {
        return EndPointRecTyp(static_cast<float>(c * v.x + s * v.z), v.y,
                              static_cast<float>(-s * v.x + c * v.z));
    };
    std::vector<CtrlRecTyp> Out;
    for (CtrlRecTyp p : Path) {
        if (Heading != 0) {
            p.Vpt = Turn(p.Vpt);
            p.DVpt = Turn(p.DVpt);
        }
        Out.push_back(p);
    }
    return Out;
}

class OrientTest : public StageTest {
protected:
    void Load(const std::vector<CtrlRecTyp> &Path)
    {
        Reset_Tables();
        CtrlCnt = 0;
        for (const CtrlRecTyp &c : Path) {
            CtrlLine[CtrlCnt] = 10 * (CtrlCnt + 1);
            CPoints[CtrlCnt++] = c;
        }
    }

    // Runs the generator with --orient and the other options; expects success.
    void Generate(bool Motion = false, bool Even = false)
    {
        MotionOption = Motion;
        EvenSpeedOption = Even;
        OrientOption = true;
        Hermite3D();
        ASSERT_STREQ(FailText, "");
        ASSERT_GT(PointCnt, 0);
    }

    // What holds on every frame: up of length 1 and square to the direction,
    // right their cross product; from one frame to the next the up turns at
    // most 4 degrees more than the direction.
    static void Check_Frames()
    {
        for (int k = 0; k < PointCnt; k++) {
            SCOPED_TRACE(testing::Message() << "frame " << k);
            Vec u(VUp[k]), d(VDir[k]), r(VRight[k]), Want = Cross(u, d);
            ASSERT_NEAR(Norm(u), 1, 1e-6);
            ASSERT_NEAR(Dot(u, d), 0, 1e-6);
            ASSERT_NEAR(r.x, Want.x, 1e-6);
            ASSERT_NEAR(r.y, Want.y, 1e-6);
            ASSERT_NEAR(r.z, Want.z, 1e-6);
            if (k > 0) {
                ASSERT_LE(Angle(VUp[k - 1], u), Angle(VDir[k - 1], d) + 4);
            }
        }
    }
};

// On a straight line of any heading the up is the sky's up made square to
// the direction on every frame, to the last bit of its float where the line
// is not steep: level it is <0,1,0>, and the right vector then points to
// the right of the heading (along -x heading -z).  Nearly vertical it is
// still square to the direction; straight up or down it is -z or +z.
TEST_F(OrientTest, StraightLines)
{
    // The ups of the lines that are not along an axis.
    const Vec Up18(1 / std::sqrt(18.0), 4 / std::sqrt(18.0), 1 / std::sqrt(18.0));
    const Vec UpSteep(0, 1 / std::sqrt(250001.0), 500 / std::sqrt(250001.0));
    const Vec UpDown(900 / std::sqrt(810000.09), 0.3 / std::sqrt(810000.09), 0);
    struct Case {
        const char *Why;
        EndPointRecTyp Tangent;
        Vec Up, Right;
    } Cases[] = {
        {"along -z", {0, 0, -7}, {0, 1, 0}, {-1, 0, 0}},
        {"along +z", {0, 0, 7}, {0, 1, 0}, {1, 0, 0}},
        {"along +x", {3, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"level, diagonal", {-3, 0, -4}, {0, 1, 0}, {-0.8, 0, 0.6}},
        {"climbing toward -z", {0, 3, -4}, {0, 0.8, 0.6}, {-1, 0, 0}},
        {"diving toward +x +z", {2, -1, 2}, {Up18.x, Up18.y, Up18.z},
         Cross(Up18, Vec(2.0 / 3, -1.0 / 3, 2.0 / 3))},
        // Nearly vertical, where the sky's up across the direction is short.
        {"nearly straight up, toward -z", {0, 500, -1}, {UpSteep.x, UpSteep.y, UpSteep.z},
         Cross(UpSteep, Vec(0, 500 / std::sqrt(250001.0), -1 / std::sqrt(250001.0)))},
        {"nearly straight down, toward +x", {0.3f, -900, 0}, {UpDown.x, UpDown.y, UpDown.z},
         Cross(UpDown, Vec(0.3 / std::sqrt(810000.09), -900 / std::sqrt(810000.09), 0))},
        {"straight up", {0, 5, 0}, {0, 0, -1}, {1, 0, 0}},
        {"straight down", {0, -5, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        EndPointRecTyp T = c.Tangent;
        EndPointRecTyp P(1 + 10 * T.x, 2 + 10 * T.y, 3 + 10 * T.z);
        Load({Ctrl({1, 2, 3}, T, 90), Ctrl(P, T, 0)});
        bool Steep = 64 * (T.x * T.x + T.z * T.z) < T.x * T.x + T.y * T.y + T.z * T.z;
        ASSERT_NO_FATAL_FAILURE(Generate());
        ASSERT_NO_FATAL_FAILURE(Check_Frames());
        for (int k = 0; k < PointCnt; k++) {
            SCOPED_TRACE(k);
            if (!Steep) { // rolled back onto it on every frame
                EXPECT_TRUE(Same_Bits(VUp[k], orient::Sky_Up<SoftExt>(VDir[k])));
            }
            EXPECT_NEAR(VUp[k].x, c.Up.x, 1e-6);
            EXPECT_NEAR(VUp[k].y, c.Up.y, 1e-6);
            EXPECT_NEAR(VUp[k].z, c.Up.z, 1e-6);
            EXPECT_NEAR(VRight[k].x, c.Right.x, 1e-6);
            EXPECT_NEAR(VRight[k].y, c.Right.y, 1e-6);
            EXPECT_NEAR(VRight[k].z, c.Right.z, 1e-6);
        }
    }
}

// A level path keeps <0,1,0> exactly through its turns, S bends and a turn
// back, and its right vector is the direction turned a quarter to the right.
TEST_F(OrientTest, LevelTurns)
{
    Load({Ctrl({0, 2, 0}, {0, 0, -20}, 40), Ctrl({20, 2, -20}, {20, 0, 0}, 30),
          Ctrl({40, 2, 0}, {0, 0, 30}, 25), Ctrl({10, 2, 10}, {-30, 0, 0}, 30),
          Ctrl({-20, 2, 10}, {0, 0, 0}, 20), Ctrl({0, 2, 10}, {5, 0, 0}, 0)});
    ASSERT_NO_FATAL_FAILURE(Generate(true));
    ASSERT_NO_FATAL_FAILURE(Check_Frames());
    for (int k = 0; k < PointCnt; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(VUp[k].x, 0);
        EXPECT_EQ(VUp[k].y, 1);
        EXPECT_EQ(VUp[k].z, 0);
        EXPECT_EQ(VRight[k].x, VDir[k].z);
        EXPECT_EQ(VRight[k].z, -VDir[k].x);
    }
}

// A vertical loop, flown on any heading: over the top upside down, out
// upright, the up turning with the direction and never jumping.
TEST_F(OrientTest, VerticalLoops)
{
    for (double Heading : {0.0, 180.0, 90.0, -30.0}) {
        SCOPED_TRACE(testing::Message() << "heading " << Heading);
        Load(Turned({Ctrl({0, 0, -30}, {0, 0, 30}, 30), Ctrl({0, 0, 0}, {0, 0, 15}, 20),
                     Ctrl({0, 10, 10}, {0, 15, 0}, 20), Ctrl({0, 20, 0}, {0, 0, -15}, 20),
                     Ctrl({0, 10, -10}, {0, -15, 0}, 20), Ctrl({0, 0, 0}, {0, 0, 15}, 30),
                     Ctrl({0, 0, 30}, {0, 0, 30}, 0)},
                    Heading));
        ASSERT_NO_FATAL_FAILURE(Generate(true));
        ASSERT_NO_FATAL_FAILURE(Check_Frames());
        int Top = 0;
        for (int k = 0; k < PointCnt; k++)
            if (VPoints[k].y > VPoints[Top].y)
                Top = k;
        EXPECT_EQ(Top, 70);
        EXPECT_LT(VUp[Top].y, -0.99999);
        for (int k : {0, 10, 29, PointCnt - 20, PointCnt - 1}) {
            SCOPED_TRACE(k);
            EXPECT_GT(VUp[k].y, 0.99999);
        }
        // On the way up and down the up points into the loop.
        EXPECT_GT(Dot(VUp[50], VDir[70]), 0.99);
        EXPECT_LT(Dot(VUp[90], VDir[70]), -0.99);
    }
}

// A climbing turn leaves a roll, which a straight leg after it rolls back at
// 2.01 degrees a frame until it is the sky's up, level or climbing; a hold
// keeps the roll as it is; a path that starts straight up and pitches over
// to fly level comes out upright.
TEST_F(OrientTest, RollsBackOnStraightLegs)
{
    struct Case {
        const char *Why;
        std::vector<CtrlRecTyp> Path;
        int LegStart;   // the straight leg's first frame
        bool HoldFirst; // the leg is held still for 10 frames first
        double Roll;    // the least roll at the leg's start, in degrees
    };
    EndPointRecTyp Level(20, 0, 0), Climb(20, 8, 0);
    Case Cases[] = {
        {"a climbing turn, then level",
         {Ctrl({0, 0, 0}, {0, 0, 20}, 40), Ctrl({20, 15, 20}, Level, 80),
          Ctrl({60, 15, 20}, Level, 0)},
         40, false, 10},
        {"a climbing turn, then climbing straight",
         {Ctrl({0, 0, 0}, {0, 0, 20}, 40), Ctrl({20, 15, 20}, Climb, 80),
          Ctrl({60, 31, 20}, Climb, 0)},
         40, false, 10},
        {"a climbing turn toward -z, then level",
         {Ctrl({0, 0, 0}, {20, 0, 0}, 40), Ctrl({20, 15, -20}, {0, 0, -20}, 80),
          Ctrl({20, 15, -60}, {0, 0, -20}, 0)},
         40, false, 10},
        {"a climbing turn, a hold, then level",
         {Ctrl({0, 0, 0}, {0, 0, 20}, 40), Ctrl({20, 15, 20}, {0, 0, 0}, 10),
          Ctrl({20, 15, 20}, {0, 0, 0}, 80), Ctrl({60, 15, 20}, Level, 0)},
         50, true, 1}, // a roll that the stop's slow frames take part of
        {"straight up, pitching over to level",
         {Ctrl({0, 0, 0}, {0, 20, 0}, 30), Ctrl({0, 20, 0}, {0, 20, 0}, 40),
          Ctrl({0, 40, 20}, {0, 0, 20}, 60), Ctrl({0, 40, 60}, {0, 0, 20}, 0)},
         70, false, 0},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        Load(c.Path);
        ASSERT_NO_FATAL_FAILURE(Generate(true));
        ASSERT_NO_FATAL_FAILURE(Check_Frames());
        int k = c.LegStart;
        if (c.HoldFirst) {
            double Roll = Angle(VUp[k - 10], orient::Sky_Up<SoftExt>(VDir[k - 10]));
            EXPECT_GT(Roll, c.Roll); // a roll to keep
            for (int h = k - 9; h < k; h++) {
                SCOPED_TRACE(h);
                EXPECT_TRUE(Same_Bits(VUp[h], VUp[k - 10]));
            }
        }
        // The leg: a roll at its start (out of one plane), then at most 2.01 degrees a frame
        // toward the sky's up, and the sky's up to the bit at its end.
        double Roll = Angle(VUp[k], orient::Sky_Up<SoftExt>(VDir[k]));
        EXPECT_GE(Roll, c.Roll);
        if (c.Roll == 0) { // in one plane: no roll
            EXPECT_LT(Roll, 1e-4);
        }
        for (k++; k < PointCnt; k++) {
            SCOPED_TRACE(k);
            double Turn = Angle(VUp[k - 1], VUp[k]);
            EXPECT_LE(Turn, 2.0103 + Angle(VDir[k - 1], VDir[k]));
        }
        EXPECT_TRUE(Same_Bits(VUp[PointCnt - 1], orient::Sky_Up<SoftExt>(VDir[PointCnt - 1])));
        EXPECT_GT(VUp[PointCnt - 1].y, 0.9);
    }
}

// A straight leg keeps its roll where it flies upside down (after a half
// loop) and where it climbs too steeply for a sky's up to be clear.
TEST_F(OrientTest, KeepsTheRollUpsideDownAndSteep)
{
    struct Case {
        const char *Why;
        std::vector<CtrlRecTyp> Path;
        int LegStart;
        double Roll; // the least roll on the leg
    } Cases[] = {
        {"a half loop, then straight upside down",
         {Ctrl({0, 0, -30}, {0, 0, 30}, 30), Ctrl({0, 0, 0}, {0, 0, 15}, 20),
          Ctrl({0, 10, 10}, {0, 15, 0}, 20), Ctrl({0, 20, 0}, {0, 0, -15}, 40),
          Ctrl({0, 20, -40}, {0, 0, -15}, 0)},
         70, 179.99},
        {"a climbing turn, then climbing 87 degrees",
         {Ctrl({0, 0, 0}, {0, 0, 20}, 40), Ctrl({10, 20, 20}, {1, 20, 0}, 60),
          Ctrl({14, 100, 20}, {1, 20, 0}, 0)},
         40, 1},
    };
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Why);
        Load(c.Path);
        ASSERT_NO_FATAL_FAILURE(Generate(true));
        ASSERT_NO_FATAL_FAILURE(Check_Frames());
        for (int k = c.LegStart; k < PointCnt; k++) {
            SCOPED_TRACE(k);
            EXPECT_LT(Angle(VUp[k], VUp[c.LegStart]), 1e-3);
            EXPECT_GT(Angle(VUp[k], orient::Sky_Up<SoftExt>(VDir[k])), c.Roll);
        }
    }
}

// Where the speed is zero the up stays as it is, and a path that goes
// straight back along its line keeps its up; a path that never moves looks
// along +z with the sky's up.
TEST_F(OrientTest, HoldsAndTurnsBack)
{
    for (EndPointRecTyp Way : {EndPointRecTyp(0, 0, -20), EndPointRecTyp(3, 7, -11),
                               EndPointRecTyp(-13, -5, 2)}) {
        SCOPED_TRACE(testing::Message() << Way.x << " " << Way.y << " " << Way.z);
        Load({Ctrl({0, 0, 0}, Way, 20), Ctrl(Way, {0, 0, 0}, 10), Ctrl(Way, {0, 0, 0}, 20),
              Ctrl({0, 0, 0}, {0, 0, 0}, 0)});
        ASSERT_NO_FATAL_FAILURE(Generate(true));
        ASSERT_NO_FATAL_FAILURE(Check_Frames());
        for (int k = 0; k < PointCnt; k++) {
            SCOPED_TRACE(k);
            EXPECT_LT(Angle(VUp[k], orient::Sky_Up<SoftExt>(VDir[k])), 1e-4);
        }
        for (int k = 21; k < 30; k++) // held, the way it arrived
            EXPECT_TRUE(Same_Bits(VUp[k], VUp[20]) && Same_Bits(VDir[k], VDir[20])) << k;
        EXPECT_GT(Dot(VDir[20], VDir[19]), 0.99999);
        EXPECT_LT(Dot(VDir[35], VDir[19]), -0.99999); // and back
    }
    Load({Ctrl({5, 5, 5}, {0, 0, 0}, 3), Ctrl({5, 5, 5}, {0, 0, 0}, 0)});
    ASSERT_NO_FATAL_FAILURE(Generate());
    for (int k = 0; k < PointCnt; k++) {
        EXPECT_TRUE(Same_Bits(VDir[k], EndPointRecTyp(0, 0, 1)));
        EXPECT_TRUE(Same_Bits(VUp[k], EndPointRecTyp(0, 1, 0)));
        EXPECT_TRUE(Same_Bits(VRight[k], EndPointRecTyp(1, 0, 0)));
    }
}

// Random paths: the limits of every frame, --orient's direction that of
// --motion to the bit, and the same up and right vectors in both
// arithmetics, at an even speed too.
TEST_F(OrientTest, RandomPathsInBothArithmetics)
{
    std::mt19937 Rng(31);
    std::uniform_real_distribution<float> Coord(-100, 100);
    for (int Path = 0; Path < 80; Path++) {
        SCOPED_TRACE(Path);
        std::vector<CtrlRecTyp> Points;
        int n = 1 + static_cast<int>(Rng() % 6);
        for (int k = 0; k < n; k++) {
            bool Rest = Rng() % 4 == 0;
            bool Flat = Path % 3 == 0; // level, or vertical moves
            EndPointRecTyp Tangent =
                Rest ? EndPointRecTyp()
                     : EndPointRecTyp(Coord(Rng), Flat ? 0 : Coord(Rng), Coord(Rng));
            Points.push_back(Ctrl({Coord(Rng), Flat ? 0 : Coord(Rng), Coord(Rng)}, Tangent,
                                  static_cast<int16_t>(2 + Rng() % 60)));
        }
        bool Even = Path % 2 == 1;
        Load(Points);
        MotionOption = true;
        EvenSpeedOption = Even;
        Hermite3D();
        ASSERT_STREQ(FailText, "");
        std::vector<EndPointRecTyp> Dir(VDir, VDir + PointCnt);
        Load(Points);
        ASSERT_NO_FATAL_FAILURE(Generate(false, Even));
        ASSERT_NO_FATAL_FAILURE(Check_Frames());
        ASSERT_EQ(memcmp(Dir.data(), VDir, Dir.size() * sizeof Dir[0]), 0);
        if (!Native_Ext_Exact())
            continue;
        Hermite3D_Native();
        std::vector<EndPointRecTyp> Up(VUp, VUp + PointCnt), Right(VRight, VRight + PointCnt);
        Hermite3D_Soft();
        ASSERT_STREQ(FailText, "");
        ASSERT_EQ(memcmp(Up.data(), VUp, Up.size() * sizeof Up[0]), 0);
        ASSERT_EQ(memcmp(Right.data(), VRight, Right.size() * sizeof Right[0]), 0);
    }
}

// Without --orient the up and right vectors are not filled.
TEST_F(OrientTest, NotFilledWithoutTheOption)
{
    Load({Ctrl({0, 0, 0}, {1, 2, 3}, 10), Ctrl({5, 5, 5}, {1, 0, 0}, 0)});
    MotionOption = true;
    Hermite3D();
    ASSERT_STREQ(FailText, "");
    for (int k = 0; k < PointCnt; k++) {
        EXPECT_TRUE(Same_Bits(VUp[k], EndPointRecTyp()));
        EXPECT_TRUE(Same_Bits(VRight[k], EndPointRecTyp()));
    }
}

} // namespace

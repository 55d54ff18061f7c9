// The generator keeps the weights of every divisor's frames for the later
// segments with the same divisor.  Every position must still be
// the one computed from its own t, with nothing kept.
#include <cstring>
#include <vector>

#include "path/hermite.h"
#include "path/softext.h"
#include "support/stage_fixture.h"

namespace {

class WeightMemoTest : public StageTest {
protected:
    // Control point k of the test paths: positions and tangents that make
    // every weight count.
    static CtrlRecTyp Point(int k, int16_t Frames)
    {
        float f = static_cast<float>(k);
        return Ctrl({1.1f * f, -2.7f + f, 0.3f * f * f}, {0.7f - f, 1.9f, -0.13f * f}, Frames);
    }

    // One coordinate from the weights of t, as the generator blends it.
    static float Blend(float P1, float P2, float T1, float T2, const HermiteWeightsRecTyp &C)
    {
        return static_cast<float>(SoftExt(P1) * SoftExt(C.C1) + SoftExt(P2) * SoftExt(C.C2) +
                                  SoftExt(T1) * SoftExt(C.C3) + SoftExt(T2) * SoftExt(C.C4));
    }

    // The path's positions stepped here, each from its own t's weights.
    static std::vector<EndPointRecTyp> Expected(const std::vector<int16_t> &Frames)
    {
        std::vector<EndPointRecTyp> Out;
        for (size_t k = 0; k + 1 < Frames.size(); k++) {
            bool Last = k + 2 == Frames.size();
            int divisor = Last ? Frames[k] - 1 : Frames[k];
            CtrlRecTyp a = Point(static_cast<int>(k), Frames[k]);
            CtrlRecTyp b = Point(static_cast<int>(k + 1), Frames[k + 1]);
            float Delta = static_cast<float>(SoftExt(1) / SoftExt(divisor));
            float t = 0;
            do {
                HermiteWeightsRecTyp C = Weights_Soft(t);
                Out.push_back(EndPointRecTyp(Blend(a.Vpt.x, b.Vpt.x, a.DVpt.x, b.DVpt.x, C),
                                             Blend(a.Vpt.y, b.Vpt.y, a.DVpt.y, b.DVpt.y, C),
                                             Blend(a.Vpt.z, b.Vpt.z, a.DVpt.z, b.DVpt.z, C)));
                t = static_cast<float>(SoftExt(Delta) + SoftExt(t));
            } while (Last ? SoftExt(t) < SoftExt(Delta) + SoftExt(0.999999)
                          : SoftExt(t) < SoftExt(0.999999));
        }
        return Out;
    }
};

TEST_F(WeightMemoTest, EveryPositionFromItsOwnWeights)
{
    // Repeated divisors, a divisor that comes back after another, a longer
    // and a shorter one after a run, and the last segment's divisor one
    // below its frame count.
    const std::vector<std::vector<int16_t>> Paths = {
        {5, 7, 5, 7, 5, 9}, {100, 100, 100, 99, 2}, {3, 3, 4, 0}, {6, 6, 7, 0}, {108, 107, 109, 0},
        {9, 4, 9, 0}, {10, 9, 10, 9, 10, 9, 0},
        // The last segment's divisor equal to an earlier middle one's, with
        // another divisor between: it takes a frame that is not kept.
        {108, 7, 109, 0}, {5, 7, 6, 0}};
    for (void (*Generate)() : {Hermite3D_Soft, Hermite3D}) {
        for (const std::vector<int16_t> &Frames : Paths) {
            Reset_Tables();
            for (size_t k = 0; k < Frames.size(); k++)
                CPoints[k] = Point(static_cast<int>(k), Frames[k]);
            CtrlCnt = static_cast<int16_t>(Frames.size());
            Generate();
            ASSERT_STREQ(FailText, "");
            std::vector<EndPointRecTyp> Want = Expected(Frames);
            ASSERT_EQ(PointCnt, static_cast<int16_t>(Want.size())) << "frames " << Frames[0] << "...";
            EXPECT_EQ(memcmp(VPoints, Want.data(), Want.size() * sizeof Want[0]), 0)
                << "frames " << Frames[0] << "...";
        }
    }
}

} // namespace

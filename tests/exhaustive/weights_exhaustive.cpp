// Every Hermite weight a path can reach, in the software arithmetic and on
// the x87, compared: for each divisor from 1 to 32767, the step Delta, the
// first 1000 values of t and the four weights of each (about 131 million
// weights).  Not part of the test suite: run it by hand on x86-64 after
// touching the software arithmetic or the weights; a few minutes on many
// cores.
//
//   weights_exhaustive [threads]
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "path/hermite.h"
#include "path/softext.h"
#include "pool.h"

namespace {

const int MaxDivisor = 32767;

uint32_t Bits_Of(float f)
{
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

// Reports one difference, the first few in full.
void Differ(const char *What, int Divisor, int k, float Soft, float Native)
{
    if (Mismatch_Shown())
        fprintf(stderr, "divisor %d, frame %d, %s: software %08" PRIx32 ", x87 %08" PRIx32 "\n",
                Divisor, k, What, Bits_Of(Soft), Bits_Of(Native));
}

// The step and weights of one divisor, as the generator computes them, in
// both arithmetics.
void Compare_Divisor(int Divisor)
{
    float Delta = static_cast<float>(SoftExt(1) / SoftExt(Divisor));
    float NativeDelta = static_cast<float>(static_cast<long double>(1) / Divisor);
    if (Bits_Of(Delta) != Bits_Of(NativeDelta))
        Differ("Delta", Divisor, 0, Delta, NativeDelta);
    float t = 0;
    for (int k = 0; k < MaxPoints; k++) {
        HermiteWeightsRec Soft = Weights_Soft(t), Native = Weights_Native(t);
        const float S[4] = {Soft.C1, Soft.C2, Soft.C3, Soft.C4};
        const float N[4] = {Native.C1, Native.C2, Native.C3, Native.C4};
        static const char *const Names[4] = {"C1", "C2", "C3", "C4"};
        for (int i = 0; i < 4; i++)
            if (Bits_Of(S[i]) != Bits_Of(N[i]))
                Differ(Names[i], Divisor, k, S[i], N[i]);
        float Next = static_cast<float>(SoftExt(Delta) + SoftExt(t));
        float NativeNext = static_cast<float>(static_cast<long double>(Delta) + t);
        if (Bits_Of(Next) != Bits_Of(NativeNext))
            Differ("next t", Divisor, k, Next, NativeNext);
        t = NativeNext;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!Native_Ext_Exact()) {
        fprintf(stderr, "Comparing Weights: long double is not the x87 extended format here\n");
        return 1;
    }
    Run_Pieces(Threads_Asked(argc, argv), MaxDivisor,
               [](uint64_t k) { Compare_Divisor(static_cast<int>(k) + 1); });
    printf("%" PRIu64 " of %d steps, %d values of t and %d weights differ from the x87\n",
           Mismatches.load(), MaxDivisor, MaxDivisor * MaxPoints, 4 * MaxDivisor * MaxPoints);
    return Mismatches.load() == 0 ? 0 : 1;
}

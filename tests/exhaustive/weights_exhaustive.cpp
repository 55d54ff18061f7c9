// Every Hermite weight a path can reach, in the software arithmetic and on
// the x87, compared: for each divisor from 1 to 32767, the step Delta, every
// value of t a segment of that divisor reaches (up to the end of a last
// segment, which ends a step later than a middle one, and at most the
// position table's MaxPoints) and the four weights of each: about 537
// million values of t and 2.1 billion weights.  Not part of the test suite:
// run it by hand on x86-64 after touching the software arithmetic or the
// weights; a few seconds on six cores (20 s of processor time).
//
//   weights_exhaustive [threads]
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "path/hermite.h"
#include "path/softext.h"
#include "pool.h"

namespace {

std::atomic<uint64_t> Values{0}; // values of t compared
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
    // The last segment's end, the later of the two (as the generator
    // tests it): its frames include every middle segment's.
    const long double End = static_cast<long double>(NativeDelta) + 0.999999;
    float t = 0;
    int k = 0;
    for (bool Done = false; !Done && k < MaxPoints; k++) {
        HermiteWeightsRecTyp Soft = Weights_Soft(t), Native = Weights_Native(t);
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
        Done = !(static_cast<long double>(t) < End);
    }
    Values += static_cast<uint64_t>(k);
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
    printf("%" PRIu64 " of %d steps, %" PRIu64 " values of t and %" PRIu64
           " weights differ from the x87\n",
           Mismatches.load(), MaxDivisor, Values.load(), 4 * Values.load());
    return Mismatches.load() == 0 ? 0 : 1;
}

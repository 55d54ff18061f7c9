// Microbenchmarks: one number through the writer's format and through the
// printf it replaced, a 1000-frame path through both arithmetics, and the
// kernels of the software arithmetic one by one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/records.h"
#include "output/writer.h"
#include "path/hermite.h"
#include "path/softext.h"

namespace {

// Coordinates like those of a path: a few units to a few thousand.
std::vector<float> Coordinates()
{
    // A fixed seed gives the same sequence on each run, so the kernels are timed on the same
    // operands.
    std::mt19937 Rng(3);
    std::uniform_real_distribution<float> d(-2000, 2000);
    // The size is a power of two so that the loops can wrap an index with a mask: 4096 & 4095 is 0
    // again.
    std::vector<float> v(4096);
    for (float &x : v)
        x = d(Rng);
    return v;
}

void BM_FormatFloat(benchmark::State &State)
{
    std::vector<float> v = Coordinates();
    char Text[MaxNumber];
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Format_Float(v[i++ & 4095], Text));
        // Makes the compiler treat memory as read here, so it cannot drop the characters stored in
        // Text.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatFloat);

void BM_Printf(benchmark::State &State)
{
    std::vector<float> v = Coordinates();
    char Text[MaxNumber];
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(snprintf(Text, sizeof Text, "%f", double(v[i++ & 4095])));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Printf);

// 11 control points of 100 frames: 1000 positions.
void Fill_Path()
{
    Reset_Tables();
    // Each point but the last begins a segment, so 10 segments of 100 frames fill VPoints to
    // exactly MaxPoints; a twelfth point would ask for 1100.
    for (int k = 0; k < 11; k++) {
        CPoints[k].Vpt = EndPointRecTyp(3.25f * k, 0.5f * (k % 4), -7.125f * k);
        CPoints[k].DVpt = EndPointRecTyp(1.5f, -2.25f, 0.75f);
        CPoints[k].Frames = 100;
    }
    CtrlCnt = 11;
}

void BM_PathNative(benchmark::State &State)
{
    if (!Native_Ext_Exact()) {
        State.SkipWithError("long double is not the x87 format here");
        // SkipWithError only marks the run as skipped; the function has to return by itself.
        return;
    }
    Fill_Path();
    for (auto _ : State) {
        Hermite3D_Native();
        benchmark::DoNotOptimize(PointCnt);
    }
}
BENCHMARK(BM_PathNative);

void BM_PathSoft(benchmark::State &State)
{
    Fill_Path();
    for (auto _ : State) {
        Hermite3D_Soft();
        benchmark::DoNotOptimize(PointCnt);
    }
}
BENCHMARK(BM_PathSoft);

// Operands as a blend meets them: floats widened, and products of two floats.
struct SoftOperands {
    std::vector<float> Floats = Coordinates();
    std::vector<SoftExt> Products;
    SoftOperands()
    {
        // The step of 7 pairs each float with one at another index (i = 585 wraps to 0), and
        // dividing by 1000 brings the second factor within -2 to 2, so a product stays within
        // about 4000 in size.
        for (size_t i = 0; i < Floats.size(); i++)
            Products.push_back(SoftExt(Floats[i]) * SoftExt(Floats[(i * 7 + 1) & 4095] / 1000));
    }
};

void BM_SoftFromFloat(benchmark::State &State)
{
    // Built before the loop, so that making the operands is not timed.
    SoftOperands o;
    size_t i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(SoftExt(o.Floats[i++ & 4095]));
}
BENCHMARK(BM_SoftFromFloat);

void BM_SoftProductOfFloats(benchmark::State &State)
{
    SoftOperands o;
    size_t i = 0;
    for (auto _ : State) {
        // The time includes widening both floats. i is used twice, so it is stepped in a statement
        // of its own: i++ inside one operand would leave the other's index undefined.
        benchmark::DoNotOptimize(SoftExt(o.Floats[i & 4095]) * SoftExt(o.Floats[(i + 1) & 4095]));
        i++;
    }
}
BENCHMARK(BM_SoftProductOfFloats);

void BM_SoftProductWide(benchmark::State &State)
{
    SoftOperands o;
    size_t i = 0;
    for (auto _ : State) {
        // Both operands are SoftExt already, so no conversion is timed, unlike in
        // BM_SoftProductOfFloats.
        benchmark::DoNotOptimize(o.Products[i & 4095] * o.Products[(i + 1) & 4095]);
        i++;
    }
}
BENCHMARK(BM_SoftProductWide);

void BM_SoftSum(benchmark::State &State)
{
    SoftOperands o;
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(o.Products[i & 4095] + o.Products[(i + 1) & 4095]);
        i++;
    }
}
BENCHMARK(BM_SoftSum);

void BM_SoftGeneralSum(benchmark::State &State)
{
    SoftOperands o;
    size_t i = 0;
    for (auto _ : State) {
        // Takes the same pairs as BM_SoftSum, so the two times compare directly.
        benchmark::DoNotOptimize(SoftExt::General_Sum(o.Products[i & 4095], o.Products[(i + 1) & 4095]));
        i++;
    }
}
BENCHMARK(BM_SoftGeneralSum);

void BM_SoftToFloat(benchmark::State &State)
{
    SoftOperands o;
    size_t i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(static_cast<float>(o.Products[i++ & 4095]));
}
BENCHMARK(BM_SoftToFloat);

void BM_WeightsSoft(benchmark::State &State)
{
    float t = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Weights_Soft(t));
        // Sweeps t from 0 in steps of 0.01 and restarts once it reaches 1; rounding adds up, so
        // the last value can pass 1 by up to about 0.01.
        t = t < 1 ? t + 0.01f : 0;
    }
}
BENCHMARK(BM_WeightsSoft);

void BM_WeightsNative(benchmark::State &State)
{
    if (!Native_Ext_Exact()) {
        State.SkipWithError("long double is not the x87 format here");
        return;
    }
    float t = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Weights_Native(t));
        t = t < 1 ? t + 0.01f : 0;
    }
}
BENCHMARK(BM_WeightsNative);

} // namespace

BENCHMARK_MAIN();

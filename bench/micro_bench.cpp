// Microbenchmarks: one number through the writer's format and through the
// printf it replaced, and a 1000-frame path through both arithmetics.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/records.h"
#include "output/writer.h"
#include "path/hermite.h"

namespace {

// Coordinates like those of a path: a few units to a few thousand.
std::vector<float> Coordinates()
{
    std::mt19937 Rng(3);
    std::uniform_real_distribution<float> d(-2000, 2000);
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

} // namespace

BENCHMARK_MAIN();

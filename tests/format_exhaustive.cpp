// Every one of the 2^32 float bit patterns through the writer's number format
// and through the C library's "%f", compared, and through the road of the
// motion's vectors, compared with the first; a few minutes on many cores.
// Not part of the test suite: run it by hand after touching the formatter.
//
//   format_exhaustive [threads]
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "output/writer.h"
#include "printf_reference.h"

namespace {

std::atomic<uint64_t> Mismatches{0};
std::atomic<uint32_t> NextBlock{0};
const uint32_t BlockBits = 20; // 4096 blocks of 2^20 patterns

void Worker()
{
    char Want[MaxNumber], Got[MaxNumber], Small[MaxNumber];
    for (;;) {
        uint32_t Block = NextBlock++;
        if (Block >= (uint32_t(1) << (32 - BlockBits)))
            return;
        for (uint32_t Low = 0; Low < (uint32_t(1) << BlockBits); Low++) {
            uint32_t Bits = (Block << BlockBits) | Low;
            float v;
            memcpy(&v, &Bits, 4);
            if (!std::isfinite(v))
                continue;
            Printf_Reference(v, Want);
            Format_Float(v, Got);
            if (strcmp(Want, Got) != 0 && Mismatches++ < 20)
                fprintf(stderr, "0x%08" PRIx32 ": printf %s, writer %s\n", Bits, Want, Got);
            Format_Small_Float(v, Small);
            if (strcmp(Small, Got) != 0 && Mismatches++ < 20)
                fprintf(stderr, "0x%08" PRIx32 ": writer %s, its motion road %s\n", Bits, Got,
                        Small);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    unsigned Threads = argc > 1 ? static_cast<unsigned>(atoi(argv[1]))
                                : std::thread::hardware_concurrency();
    if (Threads == 0)
        Threads = 1;
    std::vector<std::thread> Pool;
    for (unsigned i = 0; i < Threads; i++)
        Pool.emplace_back(Worker);
    for (std::thread &t : Pool)
        t.join();
    printf("%" PRIu64 " of 4278190080 finite floats differ from printf or between the writer's "
           "roads\n",
           Mismatches.load());
    return Mismatches.load() == 0 ? 0 : 1;
}

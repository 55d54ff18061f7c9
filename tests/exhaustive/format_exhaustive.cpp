// Every one of the 2^32 float bit patterns through the writer's number format
// and through the C library's "%f", compared, and through the road of the
// motion's vectors, compared with the first; a few minutes on many cores.
// Not part of the test suite: run it by hand after touching the formatter.
//
//   format_exhaustive [threads]
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "output/writer.h"
#include "pool.h"
#include "support/printf_reference.h"

namespace {

const uint32_t BlockBits = 20; // 4096 blocks of 2^20 patterns

// Compares the patterns of one block.
void Compare_Block(uint32_t Block)
{
    char Want[MaxNumber], Got[MaxNumber], Small[MaxNumber];
    for (uint32_t Low = 0; Low < (uint32_t(1) << BlockBits); Low++) {
        uint32_t Bits = (Block << BlockBits) | Low;
        float v;
        memcpy(&v, &Bits, 4);
        if (!std::isfinite(v))
            continue;
        Printf_Reference(v, Want);
        Format_Float(v, Got);
        if (strcmp(Want, Got) != 0 && Mismatch_Shown())
            fprintf(stderr, "0x%08" PRIx32 ": printf %s, writer %s\n", Bits, Want, Got);
        Format_Small_Float(v, Small);
        if (strcmp(Small, Got) != 0 && Mismatch_Shown())
            fprintf(stderr, "0x%08" PRIx32 ": writer %s, its motion road %s\n", Bits, Got, Small);
    }
}

} // namespace

int main(int argc, char **argv)
{
    Run_Pieces(Threads_Asked(argc, argv), uint64_t(1) << (32 - BlockBits),
               [](uint64_t Block) { Compare_Block(static_cast<uint32_t>(Block)); });
    printf("%" PRIu64 " of 4278190080 finite floats differ from printf or between the writer's "
           "roads\n",
           Mismatches.load());
    return Mismatches.load() == 0 ? 0 : 1;
}

// The halfway point between every pair of neighbouring positive floats
// through the decimal conversion: the exact decimal (a tie: the even float),
// and cut to 19 and to 25 significant digits (just below: the lower float)
// and one unit of the last digit more (just above: the upper one).  The
// 19-digit decimals are the hardest inputs of the quick method, the exact
// and 25-digit ones those of the big-integer comparison.  Not part of the
// test suite: run it by hand after touching the conversion; some minutes on
// many cores.
//
//   decimal_exhaustive [threads] [step]
//
// With a step of k only every k-th float is checked.
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/decimal.h"
#include "pool.h"
#include "support/halfway_decimal.h"

namespace {

std::atomic<uint64_t> Checked{0};
const uint32_t BlockSize = 1 << 16;
const uint32_t LastFinite = 0x7F7FFFFFu; // its halfway point is the edge to infinity
uint32_t Step = 1;

uint32_t Convert(const DecimalRec &D)
{
    std::string Text = D.Text();
    float f = Decimal_To_Float(Text.data(), static_cast<int>(Text.size()));
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

void Expect(const DecimalRec &D, uint32_t Want)
{
    Checked++;
    uint32_t Got = Convert(D);
    if (Got != Want && Mismatch_Shown())
        fprintf(stderr, "%s: %08" PRIx32 ", want %08" PRIx32 "\n", D.Text().c_str(), Got, Want);
}

// Checks the halfway points above the floats of one block.
void Check_Block(uint64_t Block)
{
    uint64_t First = Block * BlockSize;
    for (uint64_t B = First; B < First + BlockSize && B <= LastFinite; B += Step) {
        uint32_t b = static_cast<uint32_t>(B);
        DecimalRec H = Halfway_Above(b);
        Expect(H, (b & 1) == 0 ? b : b + 1);
        for (size_t n : {19, 25}) {
            DecimalRec Below = Cut(H, n);
            if (n < H.Digits.size())
                Expect(Below, b);
            Expect(Next_Up(Below), b + 1);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && atoi(argv[2]) > 0)
        Step = static_cast<uint32_t>(atoi(argv[2]));
    Run_Pieces(Threads_Asked(argc, argv), LastFinite / BlockSize + 1, Check_Block);
    printf("%" PRIu64 " of %" PRIu64 " decimals at and around the halfway points differ from the "
           "nearest float\n",
           Mismatches.load(), Checked.load());
    return Mismatches.load() == 0 ? 0 : 1;
}

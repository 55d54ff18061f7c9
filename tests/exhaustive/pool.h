// What the exhaustive runs share: a pool of threads that takes numbered
// pieces of the work one at a time until none is left, and the count of the
// differences found, of which the first few are printed in full.
#ifndef TRAGORA_EXHAUSTIVE_POOL_H
#define TRAGORA_EXHAUSTIVE_POOL_H

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

// The differences found so far, by every thread.
inline std::atomic<uint64_t> Mismatches{0};

// Counts one difference; true for the first 20, which the caller prints.
inline bool Mismatch_Shown() { return Mismatches++ < 20; }

// The threads asked for as the first argument, else one for each core.
inline unsigned Threads_Asked(int argc, char **argv)
{
    unsigned Threads =
        argc > 1 ? static_cast<unsigned>(atoi(argv[1])) : std::thread::hardware_concurrency();
    return Threads == 0 ? 1 : Threads;
}

// Runs Piece(0) to Piece(Count - 1) on Threads threads, each taking the next
// piece not yet taken, and returns when all are done.
template <typename Work> void Run_Pieces(unsigned Threads, uint64_t Count, Work Piece)
{
    std::atomic<uint64_t> Next{0};
    std::vector<std::thread> Pool;
    for (unsigned i = 0; i < Threads; i++)
        Pool.emplace_back([&] {
            for (uint64_t k = Next++; k < Count; k = Next++)
                Piece(k);
        });
    for (std::thread &t : Pool)
        t.join();
}

#endif

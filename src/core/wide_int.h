// 64-bit integer steps that the software arithmetic and the decimal reader
// both need: the leading zeros of a word and the exact 128-bit product of
// two words, with a portable form for compilers without these built in.
#ifndef TRAGORA_WIDE_INT_H
#define TRAGORA_WIDE_INT_H

#include <cstdint>

// Number of leading zero bits of a nonzero 64-bit number.
inline int Clz64(uint64_t a)
{
#if defined(__GNUC__)
    return __builtin_clzll(a);
#else
    int n = 0;
    for (int Step = 32; Step > 0; Step /= 2)
        if ((a >> (64 - Step)) == 0) {
            a <<= Step;
            n += Step;
        }
    return n;
#endif
}

// The exact product of two 64-bit numbers as two words.
inline void Multiply_Wide(uint64_t a, uint64_t b, uint64_t &Hi, uint64_t &Lo)
{
#if defined(__SIZEOF_INT128__) && !defined(TRAGORA_NO_INT128)
    unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    Hi = static_cast<uint64_t>(p >> 64);
    Lo = static_cast<uint64_t>(p);
#else
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t Mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    Hi = p11 + (p01 >> 32) + (p10 >> 32) + (Mid >> 32);
    Lo = (Mid << 32) | (p00 & 0xFFFFFFFFu);
#endif
}

#endif

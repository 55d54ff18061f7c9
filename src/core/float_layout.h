// The layout of a float, IEEE 754 single precision, for every part of the
// tool that takes one apart or puts one together: the sign bit, 8 exponent
// bits biased by 127, and 23 fraction bits.  A leading 1 above the fraction
// is implied when the exponent field is neither 0 (zero and the subnormals,
// which have the exponent of field 1) nor all ones (infinities and NaNs).
#ifndef TRAGORA_FLOAT_LAYOUT_H
#define TRAGORA_FLOAT_LAYOUT_H

#include <cstdint>
#include <cstring>

const int FloatFracBits = 23; // fraction bits
const int FloatBias = 127;    // exponent bias
const uint32_t FloatSignBit = uint32_t(1) << 31;
const uint32_t FloatFieldAll = 0xFF; // the exponent field of infinities and NaNs
const uint32_t FloatFracMask = (uint32_t(1) << FloatFracBits) - 1;
const uint32_t FloatLeadBit = uint32_t(1) << FloatFracBits; // the implied leading 1
const uint32_t FloatInfBits = FloatFieldAll << FloatFracBits; // infinity, without its sign

// A float with exponent field Field (1 for the subnormals) and significand m,
// the leading bit included, is m / 2^(FloatScale - Field).
const int FloatScale = FloatBias + FloatFracBits;

// The bits of v.
inline uint32_t Float_Bits(float v)
{
    uint32_t Bits;
    memcpy(&Bits, &v, sizeof Bits);
    return Bits;
}

// The exponent field of a float's bits.
inline uint32_t Float_Field(uint32_t Bits) { return (Bits >> FloatFracBits) & FloatFieldAll; }

#endif

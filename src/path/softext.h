// A software version of the x87 80-bit extended format: a 64-bit significand,
// round to nearest even, and the exponent range of the x87 format.  The path
// is defined in that arithmetic, and a machine whose long double is something
// else (IEEE quad on aarch64, double on ARM, MSVC and Apple, x87 registers
// that ignore stores to float on 32-bit x86) computes it with this type.
//
// It does what the generator needs and nothing more: conversion from float,
// from small integers and from double; + - * /; <; and rounding to float.
// Operands are finite.  Numbers built from floats by the generator's
// formulas stay between about 2^-600 and 2^600, far inside the format, so
// the subnormal and overflow edges of the format are never reached by a
// path; they are handled anyway, as x87 hardware handles them, and tested.
#ifndef TRAGORA_SOFTEXT_H
#define TRAGORA_SOFTEXT_H

#include <cstdint>

struct SoftExt {
    // value = Mant * 2^(Exp - 63).  Normal numbers have bit 63 of Mant set;
    // subnormals have Exp == MinExp and bit 63 clear; zero has Mant 0.
    uint64_t Mant;
    int32_t Exp;
    bool Neg;

    static const int32_t MinExp = -16382; // exponent of the smallest normal
    static const int32_t MaxExp = 16383;  // exponent of the largest finite
    static const int32_t InfExp = 16384;  // marks an infinity (Mant 2^63)

    SoftExt(float f);
    SoftExt(int i);
    SoftExt(double d);
    SoftExt(bool Neg, int32_t Exp, uint64_t Mant) : Mant(Mant), Exp(Exp), Neg(Neg) {}

    // Rounds to the nearest float, ties to even; beyond the float range the
    // result is an infinity of the value's sign.
    explicit operator float() const;

    friend SoftExt operator+(const SoftExt &a, const SoftExt &b);
    friend SoftExt operator-(const SoftExt &a, const SoftExt &b);
    friend SoftExt operator*(const SoftExt &a, const SoftExt &b);
    friend SoftExt operator/(const SoftExt &a, const SoftExt &b);
    friend bool operator<(const SoftExt &a, const SoftExt &b);
};

#endif

// Refuses to compile where the compiler's options still let it change the
// results of float arithmetic.  Fast-math options let it reassociate and fuse
// the path formulas, compute reciprocals instead of quotients and assume that
// no value is ever an infinity, which changes the include files and lets a
// path that overflows through.  The project's own build turns these options
// off after the user's flags; this stops a build that turns them on again
// (a flag added later, another build system) with a message naming the flag.
#ifndef TRAGORA_EXACT_BUILD_H
#define TRAGORA_EXACT_BUILD_H

#if defined(__FAST_MATH__)
#error "tragora cannot be built with -ffast-math or -Ofast: they change the positions it writes. Remove the option, or add -fno-fast-math after it."
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "tragora cannot be built with -ffinite-math-only: it assumes that no number is an infinity, and tragora must find the ones that are. Remove the option, or add -fno-fast-math after it."
// GCC says 0 here under -funsafe-math-optimizations and its parts
// (-fassociative-math, -freciprocal-math, -fno-signed-zeros...).
#elif defined(__GNUC__) && !defined(__clang__) && defined(__GCC_IEC_559) && __GCC_IEC_559 == 0
#error "tragora cannot be built with -funsafe-math-optimizations or another option that makes float arithmetic other than IEEE 754: they change the positions it writes. Remove the option, or add -fno-fast-math after it."
#elif defined(_M_FP_FAST)
#error "tragora cannot be built with /fp:fast: it changes the positions it writes. Build with /fp:precise."
#endif

#endif

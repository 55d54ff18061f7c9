// The marks that steer the compiler's inlining, one definition for all the
// code.  COMMON_PATH inlines a function wherever it is used: it runs for
// every frame or number, and a call would cost as much as its work.
// RARE_PATH keeps a function out of line, so that the common road around its
// call needs fewer registers saved; COLD_PATH says as well that it is seldom
// run.  SELDOM(c) says that condition c is seldom true.  None of them
// changes what the code computes.
#ifndef TRAGORA_MARKS_H
#define TRAGORA_MARKS_H

#if defined(_MSC_VER)
#define COMMON_PATH __forceinline
#define RARE_PATH __declspec(noinline)
#define COLD_PATH __declspec(noinline)
#define SELDOM(c) (c)
#elif defined(__GNUC__)
#define COMMON_PATH inline __attribute__((always_inline))
#define RARE_PATH __attribute__((noinline))
#define COLD_PATH __attribute__((cold))
#define SELDOM(c) __builtin_expect((c), 0)
#else
#define COMMON_PATH inline
#define RARE_PATH
#define COLD_PATH
#define SELDOM(c) (c)
#endif

#endif

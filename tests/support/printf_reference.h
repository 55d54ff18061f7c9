// What the writer's number format must give for v: glibc's "%f" of the value
// widened to double (correctly rounded, ties to even), without the sign of a
// value that rounds to zero.
#ifndef TRAGORA_PRINTF_REFERENCE_H
#define TRAGORA_PRINTF_REFERENCE_H

#include <cstdio>
#include <cstring>

#include "output/writer.h"

inline void Printf_Reference(float v, char (&Text)[MaxNumber])
{
    snprintf(Text, sizeof Text, "%f", static_cast<double>(v));
    if (Text[0] == '-' && strspn(Text + 1, "0.") == strlen(Text + 1))
        memmove(Text, Text + 1, strlen(Text));
}

#endif

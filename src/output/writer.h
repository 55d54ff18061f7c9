// Writes the include file to OutFile: the header with the echo of the control
// points, one #case per frame declaring HERMITE_VEC, and the closing lines.
#ifndef TRAGORA_WRITER_H
#define TRAGORA_WRITER_H

#include <cstdint>

#include "../core/records.h"

// Room for the widest number written: 39 integer digits, sign, point, six
// decimals and the terminator.
const int MaxNumber = 48;

// Writes v with six decimals, rounded from its exact binary value with ties
// to even (as "%f" of a correctly rounding C library does), and with no sign
// on a value that rounds to zero.  Gives the length.
int Format_Float(float v, char (&Text)[MaxNumber]);

// Writes the header, the control-point echo and the #switch line.
void Start_Output();

// Writes the #case for one frame.
void Write_Output(const EndPointRecTyp &Point, int16_t frame);

// Writes the #else branch and closes the #switch, and hands everything still
// held in the writer's buffer to OutFile.
void End_Output();

#endif

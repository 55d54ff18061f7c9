// Writes the include file to OutFile: the header with the echo of the control
// points, one #case per frame declaring HERMITE_VEC, and the closing lines.
#ifndef TRAGORA_WRITER_H
#define TRAGORA_WRITER_H

#include <cstdint>

#include "../core/records.h"

// Room for the widest "%f" of a float: 39 integer digits, sign, point, six
// decimals and the terminator.
const int MaxNumber = 48;

// Formats v as "%f" does, but with no sign on a value that rounds to zero.
void Format_Float(float v, char (&Text)[MaxNumber]);

// Writes the header, the control-point echo and the #switch line.
void Start_Output();

// Writes the #case for one frame.
void Write_Output(const EndPointRecTyp &Point, int16_t frame);

// Writes the #else branch and closes the #switch.
void End_Output();

#endif

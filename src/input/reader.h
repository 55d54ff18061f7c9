// Reads the control-point file InFile into CPoints and CtrlCnt.
#ifndef TRAGORA_READER_H
#define TRAGORA_READER_H

#include <cstddef>

// Longest number the reader takes, in characters.
const int MaxToken = 4095;

// Reads every record of InFile; on bad input sets FailText and stops.
void Read_Input();

// True when Start, the first Len bytes of a file, looks like a file of
// control points: words between white space and comments, at least seven,
// all made of digits, signs, points and exponents.  For naming a file
// given by mistake, not for reading one.
bool Is_Control_Point_Text(const char *Start, size_t Len);

#endif

// Writes the include file to OutFile: the header with the echo of the control
// points, one case per frame declaring its position, and the closing lines.
#ifndef TRAGORA_WRITER_H
#define TRAGORA_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../core/records.h"

// The most whole digits a number has (those of the largest float), and room
// for the widest number written: they, sign, point, six decimals and the
// terminator.
const int MaxWholeDigits = 39;
const int MaxNumber = MaxWholeDigits + 9;

// Writes v with six decimals, rounded from its exact binary value with ties
// to even (as "%f" of a correctly rounding C library does), and with no sign
// on a value that rounds to zero.  Gives the length.
int Format_Float(float v, char (&Text)[MaxNumber]);

// The same by the road of the motion's and the orientation's vectors, which
// must give the same text: for the tests.
int Format_Small_Float(float v, char (&Text)[MaxNumber]);

// True when Start, the first Len bytes of a file (all of it when shorter than
// it is read), is a file this tool could have written, whole or cut short:
// read line by line against what the writer produces (the header, the echo,
// the switch, the cases in order, the closing lines; or the header and the
// line of a failed run's message), up to the first difference, with LF or
// CR LF line ends.  An empty file is not one.
bool Is_Include(const char *Start, size_t Len);

// Is_Include for a file that the output may replace (OwnFileTest of
// src/system/outfile.h): MarkedLen, when not 0, says that the header is not
// there yet (the file is being written in place) but stands for a line of
// that length, which must be the header's; Start then begins at its line
// end.
bool Is_Own_Include(const char *Start, size_t Len, size_t MarkedLen);

// Writes the include that a failed run leaves in place of an include file:
// the header and one line that stops the render with the tool's name and
// Message, the run's one-line failure.
void Write_Failed_Include(FILE *Out, const char *Message);

// Writes Text to Out as a POV-Ray string in double quotes, readable as Text
// whatever it holds: a quote and a backslash escaped, a control character
// as the four characters \xHH.  False when a write fails.
bool Write_Pov_String(FILE *Out, const char *Text);

// Writes the header, the control-point echo and the switch line.
void Start_Output();

// Writes the case of one frame.
void Write_Output(const EndPointRecTyp &Point, int16_t frame);

// Writes the closing lines (the branch of any other frame and the switch's
// end), and hands everything still held in the writer's buffer to OutFile.
void End_Output();

// The writer's buffered output, for another text with the same numbers
// (tragora-preview's scene).  Begin_Line gives room for up to MaxLineRoom
// bytes at the end of the buffer; End_Line keeps what was written there, up
// to p.  Put_Number writes v as Format_Float does, Put_Whole a whole number;
// both give the end of what they wrote.  Put_Text copies text of any length;
// Flush_Output hands the buffer to OutFile, the first failure recorded.
const int MaxLineRoom = 512;
char *Begin_Line();
void End_Line(char *p);
char *Put_Number(char *p, float v);
char *Put_Whole(char *p, int v);
void Put_Text(const char *Text, size_t Len);
void Flush_Output();

// Copies a string literal to p, its length known when compiling; gives the
// end.
template <size_t N> inline char *Put_Lit(char *p, const char (&Text)[N])
{
    memcpy(p, Text, N - 1);
    return p + N - 1;
}

#endif

// Writes the include file to OutFile: the header with the echo of the control
// points, one #case per frame declaring HERMITE_VEC, and the closing lines.
#ifndef TRAGORA_WRITER_H
#define TRAGORA_WRITER_H

#include <cstddef>
#include <cstdint>

#include "../core/records.h"

// Room for the widest number written: 39 integer digits, sign, point, six
// decimals and the terminator.
const int MaxNumber = 48;

// Writes v with six decimals, rounded from its exact binary value with ties
// to even (as "%f" of a correctly rounding C library does), and with no sign
// on a value that rounds to zero.  Gives the length.
int Format_Float(float v, char (&Text)[MaxNumber]);

// The lines that make an include file, written by Start_Output and looked
// for by Is_Include: comment lines (the header, the echo of the control
// points), an empty line, and the switch on the frame number.
constexpr char CommentStart[] = "//";
constexpr char HeaderLine[] =
    "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)\n";
constexpr char SwitchLine[] = "#switch(HERMITE_FRAME)";

// True when Start, the first Len bytes of a file (all of it when shorter than
// it is read), is an include file of this tool, of this or any earlier
// version, whole or cut short: comment lines, perhaps empty lines, and then
// the switch line.  An empty file is not one.
bool Is_Include(const char *Start, size_t Len);

// Writes the header, the control-point echo and the #switch line.
void Start_Output();

// Writes the #case for one frame.
void Write_Output(const EndPointRecTyp &Point, int16_t frame);

// Writes the #else branch and closes the #switch, and hands everything still
// held in the writer's buffer to OutFile.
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

#endif

// Decimal numbers to floats, correctly rounded on every machine.
#ifndef TRAGORA_DECIMAL_H
#define TRAGORA_DECIMAL_H

// Converts the Len bytes at Text, a decimal of the form
// [+-] digits [. digits] [(e|E) [+-] digits] with a digit before or after the
// point, to the float nearest its exact value, ties to even: beyond the
// largest float an infinity of its sign, below half the smallest a zero of
// its sign.  The C library's strtof is not used: it rounds this way on some
// systems only, and it is slow.
float Decimal_To_Float(const char *Text, int Len);

#endif

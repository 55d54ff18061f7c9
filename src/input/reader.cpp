// The control-point file: records of seven numbers separated by white space,
// position x y z, tangent x y z and a frame count.  A record may span lines
// or share a line with the next one.  The file is read as DOS text mode reads
// it on every platform: a carriage return separates like any white space (so
// CR LF line ends read as LF) and a Ctrl-Z byte ends the file.
#include "reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../core/records.h"

namespace {

const int FieldCnt = 7;
const char *const FieldName[FieldCnt] = {
    "position x", "position y", "position z",
    "tangent x",  "tangent y",  "tangent z", "frame count",
};

char Token[MaxToken + 1]; // the number being read, zero-terminated
int TokenLen;
long TokenLine; // line on which the number in Token begins
long LineNo;    // line of the next byte
bool AtEnd;     // end of file, Ctrl-Z or a read error was met
int ReadErrno;  // errno of a read error, 0 if none

enum TokenResult { GotToken, NoToken, TooLong, ReadError };

// Returns the next byte of the file, or EOF at its end, at a Ctrl-Z or on error.
int Next_Byte()
{
    if (AtEnd)
        return EOF;
    int c = getc(InFile);
    if (c == EOF || c == 0x1A) {
        if (c == EOF && ferror(InFile))
            ReadErrno = errno != 0 ? errno : EIO;
        AtEnd = true;
        return EOF;
    }
    if (c == '\n')
        LineNo++;
    return c;
}

// True for the bytes that separate numbers.
bool Is_Blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the next white-space-delimited word into Token.
TokenResult Read_Token()
{
    int c;
    do
        c = Next_Byte();
    while (c != EOF && Is_Blank(c));
    if (c == EOF)
        return ReadErrno != 0 ? ReadError : NoToken;
    TokenLine = LineNo;
    TokenLen = 0;
    while (c != EOF && !Is_Blank(c)) {
        if (TokenLen == MaxToken)
            return TooLong;
        Token[TokenLen++] = static_cast<char>(c);
        c = Next_Byte();
    }
    Token[TokenLen] = '\0';
    return ReadErrno != 0 ? ReadError : GotToken;
}

// Skips a run of decimal digits from Token[i]; returns the index after it.
int Skip_Digits(int i)
{
    while (i < TokenLen && Token[i] >= '0' && Token[i] <= '9')
        i++;
    return i;
}

// Skips an optional sign at Token[i].
int Skip_Sign(int i)
{
    return i < TokenLen && (Token[i] == '+' || Token[i] == '-') ? i + 1 : i;
}

// True when Token is [+-] digits [. digits] [e [+-] digits], with a digit
// before or after the point.
bool Is_Decimal()
{
    int i = Skip_Sign(0);
    int Start = i;
    i = Skip_Digits(i);
    int IntDigits = i - Start;
    int FracDigits = 0;
    if (i < TokenLen && Token[i] == '.') {
        int FracStart = i + 1;
        i = Skip_Digits(FracStart);
        FracDigits = i - FracStart;
    }
    if (IntDigits + FracDigits == 0)
        return false;
    if (i < TokenLen && (Token[i] == 'e' || Token[i] == 'E')) {
        int ExpStart = Skip_Sign(i + 1);
        i = Skip_Digits(ExpStart);
        if (i == ExpStart)
            return false;
    }
    return i == TokenLen;
}

// True when Token is [+-] digits.
bool Is_Integer()
{
    int Start = Skip_Sign(0);
    return TokenLen > Start && Skip_Digits(Start) == TokenLen;
}

// True when w begins with the lower-case word, in any case.
bool Starts_With(const char *w, const char *Word)
{
    for (; *Word != '\0'; w++, Word++)
        if (tolower(static_cast<unsigned char>(*w)) != *Word)
            return false;
    return true;
}

// True when Token spells an infinity or a NaN, which the C library would take.
bool Is_Nonfinite_Word()
{
    const char *w = Token + Skip_Sign(0);
    return Starts_With(w, "inf") || Starts_With(w, "nan");
}

// Converts Token into field f of tmp, control point number Point (from 1).
bool Convert_Field(CtrlRecTyp &tmp, int f, int Point)
{
    const char *Name = FieldName[f];
    if (f == FieldCnt - 1) {
        if (!Is_Integer()) {
            Set_Failure("Reading Input: line %ld: %s of control point %d is not a whole number",
                        TokenLine, Name, Point);
            return false;
        }
        errno = 0;
        long v = strtol(Token, nullptr, 10);
        if (errno == ERANGE || v < INT16_MIN || v > INT16_MAX) {
            Set_Failure("Reading Input: line %ld: %s of control point %d is outside %d to %d",
                        TokenLine, Name, Point, INT16_MIN, INT16_MAX);
            return false;
        }
        tmp.Frames = static_cast<int16_t>(v);
        return true;
    }
    if (!Is_Decimal()) {
        Set_Failure("Reading Input: line %ld: %s of control point %d is %s", TokenLine, Name,
                    Point, Is_Nonfinite_Word() ? "not a finite number" : "not a number");
        return false;
    }
    // strtof rounds the exact decimal to the nearest float, ties to even, on
    // the C libraries the tool is built with (glibc, mingw-w64's own, the
    // Microsoft UCRT, Apple's); the tests hold it to that on every build.
    // Going through double instead would round twice.
    float v = strtof(Token, nullptr);
    if (!std::isfinite(v)) {
        Set_Failure("Reading Input: line %ld: %s of control point %d is beyond the range of a float",
                    TokenLine, Name, Point);
        return false;
    }
    float *Slot[FieldCnt - 1] = {&tmp.Vpt.x,  &tmp.Vpt.y,  &tmp.Vpt.z,
                                 &tmp.DVpt.x, &tmp.DVpt.y, &tmp.DVpt.z};
    *Slot[f] = v;
    return true;
}

// Turns a Read_Token result other than GotToken into a failure.
void Token_Failure(TokenResult r)
{
    if (r == TooLong)
        Set_Failure("Reading Input: line %ld: a number is longer than %d characters", TokenLine,
                    MaxToken);
    else
        Set_Failure("Reading Input: %s", strerror(ReadErrno));
}

} // namespace

void Read_Input()
{
    CtrlRecTyp tmp;
    CtrlCnt = 0;
    int Count = 0;
    LineNo = 1;
    AtEnd = false;
    ReadErrno = 0;
    for (;;) {
        TokenResult r = Read_Token();
        if (r == NoToken)
            break;
        if (r != GotToken) {
            Token_Failure(r);
            return;
        }
        if (Count == MaxCtrl) {
            Set_Failure("Reading Input: line %ld: more than %d control points", TokenLine,
                        MaxCtrl);
            return;
        }
        long RecordLine = TokenLine;
        for (int f = 0; f < FieldCnt; f++) {
            if (f > 0 && (r = Read_Token()) != GotToken) {
                if (r == NoToken)
                    Set_Failure("Reading Input: line %ld: control point %d has only %d of %d "
                                "numbers",
                                RecordLine, Count + 1, f, FieldCnt);
                else
                    Token_Failure(r);
                return;
            }
            if (!Convert_Field(tmp, f, Count + 1))
                return;
        }
        CPoints[Count++] = tmp;
    }
    if (Count == 0) {
        Set_Failure("Reading Input: no control points");
        return;
    }
    CtrlCnt = static_cast<int16_t>(Count);
}

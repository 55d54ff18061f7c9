// The control-point file: records of seven numbers separated by white space,
// position x y z, tangent x y z and a frame count.  A record may span lines
// or share a line with the next one.  The file is read as DOS text mode reads
// it on every platform: a carriage return separates like any white space and
// a Ctrl-Z byte ends the file.  LF, CR LF and a lone CR (old Mac files) each
// end a line, for the line numbers of the messages.  A UTF-8 byte order mark
// at the start (Windows Notepad writes one) is skipped.
#include "reader.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
long TokenLine;           // line on which the number in Token begins
long LineNo;              // line of the next byte
bool AfterCR;             // the last byte was a carriage return
unsigned char InBuf[4096]; // the file, a block at a time
int InLen, InPos;
bool AtEnd;      // end of file, Ctrl-Z or a read error was met
int ReadErrno;   // errno of a read error, 0 if none
long RecordLine; // line on which the control point being read begins

const int MaxShown = 24; // longest word quoted whole in a message

enum TokenResult { GotToken, NoToken, TooLong, ReadError };

// Reads the next block of the file into InBuf; false at its end or on error.
bool Fill_Buffer()
{
    errno = 0;
    InLen = static_cast<int>(fread(InBuf, 1, sizeof InBuf, InFile));
    InPos = 0;
    if (InLen == 0 && ferror(InFile) && ReadErrno == 0)
        ReadErrno = errno != 0 ? errno : EIO;
    return InLen > 0;
}

// Returns the next byte of the file, or EOF at its end, at a Ctrl-Z or on error.
int Next_Byte()
{
    if (AtEnd)
        return EOF;
    if (InPos == InLen && !Fill_Buffer()) {
        AtEnd = true;
        return EOF;
    }
    int c = InBuf[InPos++];
    if (c == 0x1A) {
        AtEnd = true;
        return EOF;
    }
    if (c == '\r' || (c == '\n' && !AfterCR))
        LineNo++;
    AfterCR = c == '\r';
    return c;
}

// Looks at the first bytes of the file: skips a UTF-8 byte order mark, and
// gives false (with the failure set) for UTF-16, whose every other byte is
// zero and which no number reading could make sense of.
bool Check_Encoding()
{
    InLen = InPos = 0;
    AtEnd = !Fill_Buffer();
    const unsigned char *b = InBuf;
    if (InLen >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        Set_Failure("Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text");
        return false;
    }
    if (InLen >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        InPos = 3;
    return true;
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

// Converts Token, a decimal of the grammar, to the nearest float, ties to
// even.  Most control points are short decimals: with at most 7 significant
// digits and a power of ten from 10^-10 to 10^10, both the digits and the
// power are exact floats and one float multiplication or division rounds
// the exact quotient once, correctly.  Everything else goes to strtof, which
// rounds the exact decimal to the nearest float, ties to even, on the C
// libraries the tool is built with (glibc, mingw-w64's own, the Microsoft
// UCRT, Apple's); the tests hold it to that on every build.  Going through
// double instead would round twice.
float To_Float()
{
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    static const float Pow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                  1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    int i = Skip_Sign(0);
    uint32_t Digits = 0;
    int Sig = 0, Exp10 = 0;
    bool Point = false;
    for (; i < TokenLen; i++) {
        char c = Token[i];
        if (c == '.') {
            Point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        if (Digits == 0 && c == '0') { // a leading zero
            Exp10 -= Point ? 1 : 0;
            continue;
        }
        if (++Sig > 7)
            return strtof(Token, nullptr);
        Digits = Digits * 10 + static_cast<uint32_t>(c - '0');
        Exp10 -= Point ? 1 : 0;
    }
    if (i < TokenLen) { // the exponent
        int j = Skip_Sign(i + 1);
        if (TokenLen - j > 3)
            return strtof(Token, nullptr);
        int e = 0;
        for (int k = j; k < TokenLen; k++)
            e = e * 10 + (Token[k] - '0');
        Exp10 += Token[i + 1] == '-' ? -e : e;
    }
    if (Exp10 < -10 || Exp10 > 10)
        return strtof(Token, nullptr);
    float v = static_cast<float>(Digits);
    v = Exp10 >= 0 ? v * Pow10[Exp10] : v / Pow10[-Exp10];
    return Token[0] == '-' ? -v : v;
#else
    return strtof(Token, nullptr); // excess precision could round twice
#endif
}

// Refuses field f of control point Point (from 1) for the reason Why,
// quoting the word read: shortened when long, with bytes that cannot be shown
// as '?', and with a hint when it holds a comma.
void Field_Failure(int f, int Point, const char *Why)
{
    char Shown[MaxShown + 4];
    int n = 0;
    bool Comma = false;
    for (int i = 0; i < TokenLen; i++) {
        unsigned char c = static_cast<unsigned char>(Token[i]);
        Comma = Comma || c == ',';
        if (n < MaxShown || (i == MaxShown && TokenLen == MaxShown + 1))
            Shown[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (TokenLen > MaxShown + 1)
        n += snprintf(Shown + n, sizeof Shown - n, "...");
    Shown[n] = '\0';
    char Begins[48] = "";
    if (RecordLine != TokenLine)
        snprintf(Begins, sizeof Begins, " (which begins on line %ld)", RecordLine);
    Set_Failure("Reading Input: line %ld: %s of control point %d%s %s: \"%s\"%s", TokenLine,
                FieldName[f], Point, Begins, Why, Shown,
                Comma ? "; separate the numbers with blanks, not commas" : "");
}

// Converts Token into field f of tmp, control point number Point (from 1).
bool Convert_Field(CtrlRecTyp &tmp, int f, int Point)
{
    if (f == FieldCnt - 1) {
        if (!Is_Integer()) {
            Field_Failure(f, Point, "is not a whole number");
            return false;
        }
        long v = 0; // the digits, stopped once beyond the 16-bit range
        for (int i = Skip_Sign(0); i < TokenLen && v <= 32768; i++)
            v = v * 10 + (Token[i] - '0');
        if (Token[0] == '-')
            v = -v;
        if (v < INT16_MIN || v > INT16_MAX) {
            Field_Failure(f, Point, "is outside -32768 to 32767");
            return false;
        }
        tmp.Frames = static_cast<int16_t>(v);
        return true;
    }
    if (!Is_Decimal()) {
        Field_Failure(f, Point, Is_Nonfinite_Word() ? "is not a finite number" : "is not a number");
        return false;
    }
    float v = To_Float();
    if (!std::isfinite(v)) {
        Field_Failure(f, Point, "is beyond the range of a float");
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
    AfterCR = false;
    AtEnd = false;
    ReadErrno = 0;
    if (!Check_Encoding())
        return;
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
        RecordLine = TokenLine;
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
        CtrlLine[Count] = RecordLine;
        CPoints[Count++] = tmp;
    }
    if (Count == 0) {
        Set_Failure("Reading Input: no control points");
        return;
    }
    CtrlCnt = static_cast<int16_t>(Count);
}

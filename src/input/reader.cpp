// The control-point file: records of seven numbers separated by white space,
// position x y z, tangent x y z and a frame count.  A record may span lines
// or share a line with the next one.  The file is read as DOS text mode reads
// it on every platform: a carriage return separates like any white space and
// a Ctrl-Z byte ends the file.  LF, CR LF and a lone CR (old Mac files) each
// end a line, for the line numbers of the messages.  A UTF-8 byte order mark
// at the start (Windows Notepad writes one) is skipped.
//
// A '#' or "//" where a number could begin starts a comment that runs to the
// end of its line, so that key points can be labelled.  The line breaks
// inside a control point must fall at the same places for every point as for
// the first: one point a line, several a line and a regular split such as
// 3/3/1 all read, while a line short of a number, or holding one too many,
// is refused where it is instead of shifting every number after it.
#include "reader.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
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

// The file is read a block at a time.  Any size works: 4096 bytes, a common
// page and disk block, takes a typical file in one read for little storage.
const int InBufSize = 4096;

// Everything the reader keeps while it reads one file.  Read_Input starts
// each file from a fresh record, so that nothing of an earlier file is left.
struct ReaderRecTyp {
    char Token[MaxToken + 1]; // the number being read, zero-terminated
    int TokenLen;
    long TokenLine;           // line on which the number in Token begins
    long LineNo = 1;          // line of the next byte
    bool AfterCR;             // the last byte was a carriage return
    unsigned char InBuf[InBufSize];
    int InLen, InPos;
    bool AtEnd;      // end of file, Ctrl-Z or a read error was met
    int ReadErrno;   // errno of a read error, 0 if none
    long RecordLine; // line on which the control point being read begins
    long WordLine;    // line of the last word read, and how many words it has so far
    int WordsOnLine;
    long EndedLine;   // the line before WordLine that holds words, and their number
    int EndedWords;
    unsigned FirstBreaks; // bit f: field f of control point 1 begins on a later line than field f-1
};
ReaderRecTyp Rd;

const int MaxShown = 24; // longest word quoted whole in a message

enum TokenResult { GotToken, NoToken, TooLong, ReadError };

// Reads the next block of the file into InBuf; false at its end or on error.
bool Fill_Buffer()
{
    errno = 0;
    Rd.InLen = static_cast<int>(fread(Rd.InBuf, 1, sizeof Rd.InBuf, InFile));
    Rd.InPos = 0;
    if (Rd.InLen == 0 && ferror(InFile) && Rd.ReadErrno == 0)
        Rd.ReadErrno = errno != 0 ? errno : EIO;
    return Rd.InLen > 0;
}

// Returns the next byte of the file without taking it, or EOF at its end or
// on error.
int Peek_Byte()
{
    if (!Rd.AtEnd && Rd.InPos == Rd.InLen && !Fill_Buffer())
        Rd.AtEnd = true;
    return Rd.AtEnd ? EOF : Rd.InBuf[Rd.InPos];
}

// Returns the next byte of the file, or EOF at its end, at a Ctrl-Z or on error.
int Next_Byte()
{
    int c = Peek_Byte();
    if (c == EOF)
        return EOF;
    Rd.InPos++;
    if (c == 0x1A) {
        Rd.AtEnd = true;
        return EOF;
    }
    if (c == '\r' || (c == '\n' && !Rd.AfterCR))
        Rd.LineNo++;
    Rd.AfterCR = c == '\r';
    return c;
}

// True for a byte that a text of numbers, blanks and comments begins with.
bool Is_Plain_Text(unsigned char c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= '\t' && c <= '\r');
}

// Looks at the first bytes of the file: skips a UTF-8 byte order mark, and
// gives false (with the failure set) for UTF-16, whose every other byte is
// zero and which no number reading could make sense of.  Without a byte
// order mark UTF-16 shows as a plain character and a zero byte, in either
// order; no file that reads could begin so, as a zero byte is no number.
bool Check_Encoding()
{
    Rd.InLen = Rd.InPos = 0;
    Rd.AtEnd = !Fill_Buffer();
    const unsigned char *b = Rd.InBuf;
    if (Rd.InLen >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        Set_Failure("Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text");
        return false;
    }
    if (Rd.InLen >= 2 && ((Is_Plain_Text(b[0]) && b[1] == 0) || (b[0] == 0 && Is_Plain_Text(b[1])))) {
        Set_Failure("Reading Input: the file is UTF-16 text without a byte order mark; save it "
                    "as UTF-8 or ANSI text");
        return false;
    }
    if (Rd.InLen >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        Rd.InPos = 3;
    return true;
}

// True for the bytes that separate numbers.
bool Is_Blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when byte c, where a word could begin, starts a comment: '#' or "//".
bool Starts_Comment(int c)
{
    return c == '#' || (c == '/' && Peek_Byte() == '/');
}

// Notes a word that begins on line Line, for the count of words per line.
void Count_Word(long Line)
{
    if (Line != Rd.WordLine) {
        Rd.EndedLine = Rd.WordLine;
        Rd.EndedWords = Rd.WordsOnLine;
        Rd.WordLine = Line;
        Rd.WordsOnLine = 0;
    }
    Rd.WordsOnLine++;
}

// Reads the next white-space-delimited word into Token, passing over comments.
TokenResult Read_Token()
{
    int c = Next_Byte();
    for (;;) {
        while (c != EOF && Is_Blank(c))
            c = Next_Byte();
        if (c == EOF || !Starts_Comment(c))
            break;
        while (c != EOF && c != '\n' && c != '\r')
            c = Next_Byte();
    }
    if (c == EOF)
        return Rd.ReadErrno != 0 ? ReadError : NoToken;
    Rd.TokenLine = Rd.LineNo;
    Count_Word(Rd.TokenLine);
    Rd.TokenLen = 0;
    while (c != EOF && !Is_Blank(c)) {
        if (Rd.TokenLen == MaxToken)
            return TooLong;
        Rd.Token[Rd.TokenLen++] = static_cast<char>(c);
        c = Next_Byte();
    }
    Rd.Token[Rd.TokenLen] = '\0';
    return Rd.ReadErrno != 0 ? ReadError : GotToken;
}

// True for a decimal digit.
bool Is_Digit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips a run of decimal digits from Token[i]; returns the index after it.
int Skip_Digits(int i)
{
    while (i < Rd.TokenLen && Is_Digit(Rd.Token[i]))
        i++;
    return i;
}

// Skips an optional sign at Token[i].
int Skip_Sign(int i)
{
    return i < Rd.TokenLen && (Rd.Token[i] == '+' || Rd.Token[i] == '-') ? i + 1 : i;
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
    if (i < Rd.TokenLen && Rd.Token[i] == '.') {
        int FracStart = i + 1;
        i = Skip_Digits(FracStart);
        FracDigits = i - FracStart;
    }
    if (IntDigits + FracDigits == 0)
        return false;
    if (i < Rd.TokenLen && (Rd.Token[i] == 'e' || Rd.Token[i] == 'E')) {
        int ExpStart = Skip_Sign(i + 1);
        i = Skip_Digits(ExpStart);
        if (i == ExpStart)
            return false;
    }
    return i == Rd.TokenLen;
}

// True when Token is [+-] digits.
bool Is_Integer()
{
    int Start = Skip_Sign(0);
    return Rd.TokenLen > Start && Skip_Digits(Start) == Rd.TokenLen;
}

// True when w begins with the lower-case word, in any case.
bool Starts_With(const char *w, const char *Word)
{
    for (; *Word != '\0'; w++, Word++)
        if (tolower(static_cast<unsigned char>(*w)) != *Word)
            return false;
    return true;
}

// True when Token spells an infinity or a NaN as the C library takes them:
// inf, infinity, nan or nan(letters, digits and _), in any case, with a sign.
bool Is_Nonfinite_Word()
{
    int Start = Skip_Sign(0);
    const char *w = Rd.Token + Start;
    int n = Rd.TokenLen - Start;
    if ((n == 3 && Starts_With(w, "inf")) || (n == 8 && Starts_With(w, "infinity")) ||
        (n == 3 && Starts_With(w, "nan")))
        return true;
    if (n < 5 || !Starts_With(w, "nan(") || w[n - 1] != ')')
        return false;
    for (int i = 4; i + 1 < n; i++) {
        char c = w[i];
        bool Letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!Letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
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
    for (; i < Rd.TokenLen; i++) {
        char c = Rd.Token[i];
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
            return strtof(Rd.Token, nullptr);
        Digits = Digits * 10 + static_cast<uint32_t>(c - '0');
        Exp10 -= Point ? 1 : 0;
    }
    if (i < Rd.TokenLen) { // the exponent
        int j = Skip_Sign(i + 1);
        if (Rd.TokenLen - j > 3)
            return strtof(Rd.Token, nullptr);
        int e = 0;
        for (int k = j; k < Rd.TokenLen; k++)
            e = e * 10 + (Rd.Token[k] - '0');
        Exp10 += Rd.Token[i + 1] == '-' ? -e : e;
    }
    if (Exp10 < -10 || Exp10 > 10)
        return strtof(Rd.Token, nullptr);
    float v = static_cast<float>(Digits);
    v = Exp10 >= 0 ? v * Pow10[Exp10] : v / Pow10[-Exp10];
    return Rd.Token[0] == '-' ? -v : v;
#else
    return strtof(Rd.Token, nullptr); // excess precision could round twice
#endif
}

// Gives the index of the first place where Token holds the bytes Seq, or -1.
int Find_In_Token(const char *Seq)
{
    int n = static_cast<int>(strlen(Seq));
    for (int i = 0; i + n <= Rd.TokenLen; i++)
        if (memcmp(Rd.Token + i, Seq, n) == 0)
            return i;
    return -1;
}

// True when Token holds one comma, between two digits, and would be a
// decimal with a point there: "1,5" as a decimal comma writes it.
bool Is_Decimal_Comma()
{
    int i = Find_In_Token(",");
    if (i <= 0 || i + 1 >= Rd.TokenLen || !Is_Digit(Rd.Token[i - 1]) || !Is_Digit(Rd.Token[i + 1]))
        return false;
    Rd.Token[i] = '.';
    bool Decimal = Is_Decimal(); // a second comma is no decimal
    Rd.Token[i] = ',';
    return Decimal;
}

// The hint that ends the message about Token, which is not a number: what
// to type instead of a comma, a Unicode minus sign (U+2212) or a no-break
// space (U+00A0, in UTF-8 or as the one byte of ANSI text); "" for none.
const char *Word_Hint()
{
    if (Find_In_Token(",") >= 0)
        return Is_Decimal_Comma() ? "; use a point for decimals and blanks between numbers, "
                                    "not commas"
                                  : "; separate the numbers with blanks, not commas";
    if (Find_In_Token("\xE2\x88\x92") >= 0)
        return "; it holds a Unicode minus sign: type a plain - instead";
    for (int i = 0; i < Rd.TokenLen; i++) {
        unsigned char c = static_cast<unsigned char>(Rd.Token[i]);
        unsigned char Before = i > 0 ? static_cast<unsigned char>(Rd.Token[i - 1]) : 0;
        if (c == 0xA0 && (Before == 0xC2 || Before < 0x80))
            return "; it holds a no-break space: separate the numbers with ordinary blanks";
    }
    return "";
}

// Refuses field f of control point Point (from 1) for the reason Why,
// quoting the word read: shortened when long, with bytes that cannot be shown
// as '?', and with a hint for a comma or a look-alike character.
void Field_Failure(int f, int Point, const char *Why)
{
    char Shown[MaxShown + 4];
    int n = 0;
    for (int i = 0; i < Rd.TokenLen; i++) {
        unsigned char c = static_cast<unsigned char>(Rd.Token[i]);
        if (n < MaxShown || (i == MaxShown && Rd.TokenLen == MaxShown + 1))
            Shown[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (Rd.TokenLen > MaxShown + 1)
        n += snprintf(Shown + n, sizeof Shown - n, "...");
    Shown[n] = '\0';
    // Room for the text with the longest line number that a long can hold.
    char Begins[sizeof " (which begins on line -9223372036854775808)"] = "";
    if (Rd.RecordLine != Rd.TokenLine)
        snprintf(Begins, sizeof Begins, " (which begins on line %ld)", Rd.RecordLine);
    Set_Failure("Reading Input: line %ld: %s of control point %d%s %s: \"%s\"%s", Rd.TokenLine,
                FieldName[f], Point, Begins, Why, Shown, Word_Hint());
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
        for (int i = Skip_Sign(0); i < Rd.TokenLen && v <= 32768; i++)
            v = v * 10 + (Rd.Token[i] - '0');
        if (Rd.Token[0] == '-')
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
    if (!Float_Is_Finite(v)) {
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
        Set_Failure("Reading Input: line %ld: a number is longer than %d characters", Rd.TokenLine,
                    MaxToken);
    else
        Set_Failure("Reading Input: %s", strerror(Rd.ReadErrno));
}

// Counts the words that follow Token on its line, up to a comment.
int Count_Rest_Of_Line()
{
    int n = 0;
    bool InWord = false;
    while (Rd.LineNo == Rd.TokenLine) {
        int c = Next_Byte();
        if (c == EOF)
            break;
        if (Is_Blank(c))
            InWord = false;
        else if (!InWord && Starts_Comment(c))
            break;
        else if (!InWord) {
            n++;
            InWord = true;
        }
    }
    return n;
}

// Describes the lines of control point 1, for the message of a layout out of step.
void Describe_First_Layout(char *Text, size_t Size)
{
    if (Rd.FirstBreaks == 0) {
        snprintf(Text, Size, "all %d on one line", FieldCnt);
        return;
    }
    int n = snprintf(Text, Size, "lines of ");
    int Group = 1;
    for (int f = 1; f <= FieldCnt; f++) {
        if (f < FieldCnt && (Rd.FirstBreaks & (1u << f)) == 0) {
            Group++;
            continue;
        }
        const char *Joint = f == FieldCnt ? "" : (Rd.FirstBreaks >> (f + 1)) != 0 ? ", " : " and ";
        n += snprintf(Text + n, Size - n, "%d%s", Group, Joint);
        Group = 1;
    }
    snprintf(Text + n, Size - n, " numbers");
}

// Refuses a file whose lines fall out of step with those of control point 1.
// Broken: Token begins a line where control point 1 runs on, so the line
// before it ended too soon or ran one word too far; otherwise Token runs on
// where control point 1 breaks, and its own line holds too many words.
void Layout_Failure(bool Broken)
{
    long Line = Broken ? Rd.EndedLine : Rd.TokenLine;
    int Words = Broken ? Rd.EndedWords : Rd.WordsOnLine + Count_Rest_Of_Line();
    char First[64];
    Describe_First_Layout(First, sizeof First);
    Set_Failure("Reading Input: line %ld holds %d number%s, out of step with control point 1 "
                "(%s); look for a missing or an extra number",
                Line, Words, Words == 1 ? "" : "s", First);
}

// Notes whether field f (from 1) of control point Point begins a new line
// (Broken): control point 1 sets where the breaks fall, the others must keep
// them; false, with the failure set, when one does not.
bool Keeps_In_Step(int f, int Point, bool Broken)
{
    unsigned Bit = 1u << f;
    if (Point == 1) {
        Rd.FirstBreaks |= Broken ? Bit : 0;
        return true;
    }
    if (Broken == ((Rd.FirstBreaks & Bit) != 0))
        return true;
    Layout_Failure(Broken);
    return false;
}

// Reads the word for field f (from 1) of control point Point into Token and
// checks its line; false, with the failure set, when it cannot.
bool Read_Field(int f, int Point)
{
    long Before = Rd.TokenLine;
    TokenResult r = Read_Token();
    if (r == NoToken) {
        Set_Failure("Reading Input: line %ld: control point %d has only %d of %d numbers",
                    Rd.RecordLine, Point, f, FieldCnt);
        return false;
    }
    if (r != GotToken) {
        Token_Failure(r);
        return false;
    }
    return Keeps_In_Step(f, Point, Rd.TokenLine != Before);
}

// Reads control point Point (from 1) into tmp, its first word already in
// Token; false, with the failure set, when it cannot.
bool Read_Record(CtrlRecTyp &tmp, int Point)
{
    Rd.RecordLine = Rd.TokenLine;
    for (int f = 0; f < FieldCnt; f++) {
        if (f > 0 && !Read_Field(f, Point))
            return false;
        if (!Convert_Field(tmp, f, Point))
            return false;
    }
    return true;
}

} // namespace

void Read_Input()
{
    CtrlRecTyp tmp;
    CtrlCnt = 0;
    int Count = 0;
    Rd = ReaderRecTyp();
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
            Set_Failure("Reading Input: line %ld: more than %d control points", Rd.TokenLine,
                        MaxCtrl);
            return;
        }
        if (!Read_Record(tmp, Count + 1))
            return;
        CtrlLine[Count] = Rd.RecordLine;
        CPoints[Count++] = tmp;
    }
    if (Count == 0) {
        Set_Failure("Reading Input: no control points");
        return;
    }
    CtrlCnt = static_cast<int16_t>(Count);
}

// The control-point file: records of seven numbers separated by white space,
// position x y z, tangent x y z and a frame count.  A record may span lines
// or share a line with the next one.  The file is read as DOS text mode reads
// it on every platform: a carriage return separates like any white space and
// a Ctrl-Z byte ends the file.  LF, CR LF and a lone CR (old Mac files) each
// end a line, for the line numbers of the messages.  A UTF-8 byte order mark
// at the start (Windows Notepad writes one) is skipped.
//
// A '#' or "//" where a number could begin starts a comment that runs to the
// end of its line, so that key points can be labelled.  Where the lines
// break does not matter: one point a line, several a line, a split such as
// 3/3/1, numbers wrapped at a fixed width all read alike.  When a file is
// refused for a missing number, one too many or a word that is no number,
// the message also names the first line that departs from the layout most
// control points share, as the place to look: a number missing on line 2
// is only found where the numbers after it run out or misfit.
#include "reader.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../core/records.h"
#include "../system/outfile.h"
#include "decimal.h"

namespace {

const int FieldCnt = 7;
const char *const FieldName[FieldCnt] = {
    "position x", "position y", "position z",
    "tangent x",  "tangent y",  "tangent z", "frame count",
};

// The file is read a block at a time.  Any size works: 4096 bytes, a common
// page and disk block, takes a typical file in one read for little storage.
const int InBufSize = 4096;

// Lines with words that are kept for the layout hint: as many as the largest
// file that reads can have, with one number a line, and one more.
const int MaxWordLines = MaxCtrl * FieldCnt + 1;

// After a refusal the rest of the file is read for its layout, up to this
// many bytes: 1 KB a control point, three times a line of seven numbers as
// long as the tool echoes them, so that any control-point file fits (32 MiB
// for a full table; never less than 1 MiB), and a large file given by
// mistake is not read to its end.
const long MaxHintScan = MaxCtrl * 1024L > 1L << 20 ? MaxCtrl * 1024L : 1L << 20;

// Everything the reader keeps while it reads one file.  Read_Input starts
// each file from a fresh record, so that nothing of an earlier file is left:
// every field but the buffers has an initial value, and the buffers hold
// data only as far as their counts say, so they are left as they are (their
// 20 KB cleared and copied at every start cost more than reading a file).
struct ReaderRecTyp {
    ReaderRecTyp() {} // the buffers stay uninitialised
    char Token[MaxToken + 1]; // the number being read, zero-terminated
    int TokenLen = 0;
    long TokenLine = 0;       // line on which the number in Token begins
    long LineNo = 1;          // line of the next byte
    bool AfterCR = false;     // the last byte was a carriage return
    unsigned char InBuf[InBufSize];
    int InLen = 0, InPos = 0;
    bool AtEnd = false; // end of file, Ctrl-Z or a read error was met
    int ReadErrno = 0;  // errno of a read error, 0 if none
    long RecordLine = 0; // line on which the control point being read begins
    // The lines that hold words, in order, and how many words each holds,
    // as far as the table goes.
    long WordLineNo[MaxWordLines];
    int WordsOn[MaxWordLines];
    int WordLineCnt = 0;
    bool IsInclude = false; // the file begins as an include file of this tool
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

// Names the text, UTF-16 or UTF-32 without a byte order mark, that the
// first bytes of the file, b[0 .. Len-1], show; null for neither.  Such
// text puts zero bytes beside a first character below U+0100 (behind it in
// the little-endian order, in front of it in the big-endian one), ASCII or
// not (an e acute), where a text of numbers holds none.  A Ctrl-Z first
// ends the file instead.
const char *Wide_Text(const unsigned char *b, int Len)
{
    if (Len >= 4 && b[1] == 0 && b[2] == 0 && ((b[0] != 0 && b[3] == 0) || (b[0] == 0 && b[3] != 0)))
        return "UTF-32";
    if (Len >= 2 && b[0] != 0x1A && (b[0] != 0) != (b[1] != 0))
        return "UTF-16";
    return nullptr;
}

// Looks at the first bytes of the file: skips a UTF-8 byte order mark, and
// gives false (with the failure set) for UTF-16 and UTF-32, whose zero bytes
// no number reading could make sense of, with or without a byte order mark.
// Notes whether the file begins as an include file of this tool.
bool Check_Encoding()
{
    Rd.InLen = Rd.InPos = 0;
    Rd.AtEnd = !Fill_Buffer();
    const unsigned char *b = Rd.InBuf;
    int n = Rd.InLen;
    if (n >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                   (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF))) {
        Set_Failure("Reading Input: the file is UTF-32 text; save it as UTF-8 or ANSI text");
        return false;
    }
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        Set_Failure("Reading Input: the file is UTF-16 text; save it as UTF-8 or ANSI text");
        return false;
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        Rd.InPos = 3;
    } else if (const char *Wide = Wide_Text(b, n)) {
        Set_Failure("Reading Input: the file is %s text without a byte order mark; save it as "
                    "UTF-8 or ANSI text",
                    Wide);
        return false;
    }
    // An include file begins with a comment or an #error line; anything else
    // is not looked at further.
    const char *Text = reinterpret_cast<const char *>(b) + Rd.InPos;
    size_t Left = static_cast<size_t>(n - Rd.InPos);
    Rd.IsInclude = Left > 0 && (Text[0] == '/' || Text[0] == '#') &&
                   InputIncludeTest != nullptr && Is_Own_File(InputIncludeTest, Text, Left);
    return true;
}

// True for the bytes that separate numbers.
bool Is_Blank(int c)
{
    // One bit for each of '\t' '\n' '\v' '\f' '\r' (9 to 13) and ' ' (32).
    return static_cast<unsigned>(c) <= ' ' && ((uint64_t(0x100003E00) >> c) & 1) != 0;
}

// True when byte c, where a word could begin, starts a comment: '#' or "//".
bool Starts_Comment(int c)
{
    return c == '#' || (c == '/' && Peek_Byte() == '/');
}

// Notes a word that begins on line Line, for the count of words per line.
void Count_Word(long Line)
{
    int n = Rd.WordLineCnt;
    if (n > 0 && Rd.WordLineNo[n - 1] == Line) {
        Rd.WordsOn[n - 1]++;
    } else if (n < MaxWordLines) {
        Rd.WordLineNo[n] = Line;
        Rd.WordsOn[n] = 1;
        Rd.WordLineCnt++;
    }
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
        // The rest of the word straight from the buffer: no byte of it ends
        // a line or the file, so only the position moves.
        while (Rd.InPos < Rd.InLen && Rd.TokenLen < MaxToken && !Is_Blank(Rd.InBuf[Rd.InPos]) &&
               Rd.InBuf[Rd.InPos] != 0x1A)
            Rd.Token[Rd.TokenLen++] = static_cast<char>(Rd.InBuf[Rd.InPos++]);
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
// even (decimal.cpp).
float To_Float()
{
    return Decimal_To_Float(Rd.Token, Rd.TokenLen);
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

// Reads the rest of the file, up to MaxHintScan bytes, for the words on
// each of its lines, as Read_Token would find them.
void Count_Remaining_Words()
{
    enum { Between, InWord, InComment } At = Between;
    for (long n = 0; n < MaxHintScan && Rd.WordLineCnt < MaxWordLines; n++) {
        int c = Next_Byte();
        if (c == EOF)
            return;
        if (At == InComment)
            At = c == '\n' || c == '\r' ? Between : InComment;
        else if (Is_Blank(c))
            At = Between;
        else if (At == Between && Starts_Comment(c))
            At = InComment;
        else if (At == Between) {
            Count_Word(Rd.LineNo);
            At = InWord;
        }
    }
}

// A layout: Len lines with words from index Start of the line table, which
// hold one control point between them, or one line of whole control points.
struct LayoutRecTyp {
    int Start, Len;
    int Points; // control points in the Len lines
};

// True when the lines from index i hold as many words each as those of L.
bool Follows_Layout(const LayoutRecTyp &L, int i)
{
    if (i + L.Len > Rd.WordLineCnt)
        return false;
    for (int k = 0; k < L.Len; k++)
        if (Rd.WordsOn[i + k] != Rd.WordsOn[L.Start + k])
            return false;
    return true;
}

// The layout of the lines from index i: one line of whole control points, or
// as many lines as hold exactly one; Len 0 when they are neither.
LayoutRecTyp Layout_At(int i)
{
    LayoutRecTyp L = {i, 0, 0};
    if (Rd.WordsOn[i] % FieldCnt == 0) {
        L.Len = 1;
        L.Points = Rd.WordsOn[i] / FieldCnt;
        return L;
    }
    int Sum = 0, j = i;
    while (j < Rd.WordLineCnt && Sum < FieldCnt)
        Sum += Rd.WordsOn[j++];
    if (Sum == FieldCnt) {
        L.Len = j - i;
        L.Points = 1;
    }
    return L;
}

// The layout that most control points of the file share, counted where it
// repeats without overlapping itself, and of two that cover as many the one
// on more lines (one point a line, not two); Len 0 when none covers at least
// half the lines with words, as in numbers wrapped at a fixed width.
LayoutRecTyp Common_Layout()
{
    LayoutRecTyp Best = {0, 0, 0};
    int BestPoints = 0, BestLines = 0;
    for (int i = 0; i < Rd.WordLineCnt; i++) {
        LayoutRecTyp L = Layout_At(i);
        if (L.Len == 0)
            continue;
        int Times = 0;
        for (int j = 0; j < Rd.WordLineCnt;) {
            bool Here = Follows_Layout(L, j);
            Times += Here ? 1 : 0;
            j += Here ? L.Len : 1;
        }
        int Points = Times * L.Points, Lines = Times * L.Len;
        if (Points > BestPoints || (Points == BestPoints && Lines > BestLines)) {
            Best = L;
            BestPoints = Points;
            BestLines = Lines;
        }
    }
    if (2 * BestLines < Rd.WordLineCnt)
        Best.Len = 0;
    return Best;
}

// The index of the first line, up to line Last, that departs from layout L;
// lines that hold whole control points in a layout of their own (a first
// point split by a comment, two points on a line) do not depart when layout
// L goes on after them, as it does not after numbers that only happen to
// add up.  -1 when no line departs; else Expected is what the line would
// hold in layout L.
int First_Departure(const LayoutRecTyp &L, long Last, int &Expected)
{
    int i = 0;
    while (i < Rd.WordLineCnt) {
        if (Follows_Layout(L, i)) {
            i += L.Len;
            continue;
        }
        LayoutRecTyp Own = Layout_At(i);
        int Next = i + Own.Len;
        if (Own.Len > 0 && (Next == Rd.WordLineCnt || Follows_Layout(L, Next))) {
            i += Own.Len;
            continue;
        }
        for (int k = 0; k < L.Len && i + k < Rd.WordLineCnt; k++) {
            Expected = Rd.WordsOn[L.Start + k];
            if (Rd.WordsOn[i + k] != Expected)
                return Rd.WordLineNo[i + k] <= Last ? i + k : -1;
        }
        return -1; // the file ends in step
    }
    return -1;
}

// Room for the layout hint: its words and the longest numbers it can hold.
const int MaxHint = 160;

// Writes into Hint the pointer to the first line, up to line Last, that
// departs from the layout most control points share ("; line 2 holds 6
// numbers where the other lines hold 7"), or "" when none does; gives the
// index of that line in the line table, or -1.  Short tells whether it holds
// fewer numbers than the layout gives it.
int Layout_Hint(long Last, char (&Hint)[MaxHint], bool &Short)
{
    Hint[0] = '\0';
    Short = false;
    Count_Remaining_Words();
    LayoutRecTyp L = Common_Layout();
    int Expected = 0;
    int d = L.Len > 0 ? First_Departure(L, Last, Expected) : -1;
    if (d < 0)
        return -1;
    Short = Rd.WordsOn[d] < Expected;
    int Words = Rd.WordsOn[d];
    int n = snprintf(Hint, sizeof Hint, "; line %ld holds %d number%s where the ", Rd.WordLineNo[d],
                     Words, Words == 1 ? "" : "s");
    bool Even = true; // every line of the layout holds as many
    for (int k = 1; k < L.Len; k++)
        Even = Even && Rd.WordsOn[L.Start + k] == Rd.WordsOn[L.Start];
    if (Even) {
        snprintf(Hint + n, sizeof Hint - n, "other lines hold %d", Rd.WordsOn[L.Start]);
        return d;
    }
    n += snprintf(Hint + n, sizeof Hint - n, "lines of the other control points hold ");
    for (int k = 0; k < L.Len; k++)
        n += snprintf(Hint + n, sizeof Hint - n, "%d%s", Rd.WordsOn[L.Start + k],
                      k + 2 < L.Len ? ", " : k + 1 < L.Len ? " and " : "");
    return d;
}

// Refuses control point Point (from 1), inside which the file ends after f
// of its numbers.  The message names the line where the point begins; a
// line that departs is named too, unless it is the last line, short: the
// end of the file says as much.  Six numbers and no other line departing:
// most likely the frame count of the last point is missing, which the path
// does not use but the file must still give.
void Short_Failure(int f, int Point)
{
    char Hint[MaxHint];
    bool Short;
    int d = Layout_Hint(LONG_MAX, Hint, Short);
    if (d < 0 || (d == Rd.WordLineCnt - 1 && Short))
        snprintf(Hint, sizeof Hint, "%s",
                 f == FieldCnt - 1 ? "; the last control point needs a frame count too, though "
                                     "it goes unused"
                                   : "");
    Set_Failure("Reading Input: line %ld: control point %d has only %d of %d numbers%s",
                Rd.RecordLine, Point, f, FieldCnt, Hint);
}

// Refuses field f of control point Point (from 1) for the reason Why,
// quoting the word read: shortened when long, with bytes that cannot be shown
// as '?', with a hint for a comma or a look-alike character, and the line
// that departs from the layout of the file, if one does.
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
    const char *Word = Word_Hint();
    // A word that is no number makes its own line depart: no news then.
    char Layout[MaxHint];
    bool Short;
    int d = Layout_Hint(Rd.TokenLine, Layout, Short);
    if (d >= 0 && Rd.WordLineNo[d] == Rd.TokenLine && !Is_Decimal())
        Layout[0] = '\0';
    Set_Failure("Reading Input: line %ld: %s of control point %d%s %s: \"%s\"%s%s", Rd.TokenLine,
                FieldName[f], Point, Begins, Why, Shown, Word, Layout);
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

// Reads the word for field f (from 1) of control point Point into Token;
// false, with the failure set, when it cannot.
bool Read_Field(int f, int Point)
{
    TokenResult r = Read_Token();
    if (r == NoToken) {
        Short_Failure(f, Point);
        return false;
    }
    if (r != GotToken) {
        Token_Failure(r);
        return false;
    }
    return true;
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
    Rd.~ReaderRecTyp();
    new (&Rd) ReaderRecTyp;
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
        Set_Failure(Rd.IsInclude ? "Reading Input: the file is an include file written by "
                                   "tragora, not a file of control points"
                                 : "Reading Input: no control points");
        return;
    }
    CtrlCnt = static_cast<int16_t>(Count);
}

bool Is_Control_Point_Text(const char *Start, size_t Len)
{
    size_t i = Len >= 3 && memcmp(Start, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    int Words = 0;
    while (i < Len && Start[i] != 0x1A) {
        char c = Start[i];
        if (Is_Blank(c)) {
            i++;
        } else if (c == '#' || (c == '/' && i + 1 < Len && Start[i + 1] == '/')) {
            while (i < Len && Start[i] != '\n' && Start[i] != '\r')
                i++;
        } else {
            bool Digit = false;
            for (; i < Len && !Is_Blank(Start[i]); i++) {
                char d = Start[i];
                Digit = Digit || Is_Digit(d);
                if (!Is_Digit(d) && d != '+' && d != '-' && d != '.' && d != 'e' && d != 'E')
                    return false;
            }
            if (!Digit)
                return false;
            Words++;
        }
    }
    return Words >= FieldCnt;
}

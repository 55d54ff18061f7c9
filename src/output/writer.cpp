// The include file in the POV-Ray scene language.  A scene sets HERMITE_FRAME
// to a frame number, includes the file and finds that frame's position in
// HERMITE_VEC; any other frame number stops the parse with an error.
//
// Lines are assembled in a fixed buffer that goes to OutFile in large blocks;
// the numbers are formatted here rather than by printf, so that every C
// library gives the same digits, and cheaply: a path of 1000 frames is 3000
// numbers.
#include "writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "../system/outfile.h"

namespace {

const int OutBufSize = 1 << 16;
const int MaxLine = 1024; // longer than anything written at one Line_Start (a
                          // frame's #case with --motion, ten numbers of up to
                          // 47 characters, is the longest)

// The include file's text not yet handed to OutFile.  Start_Output begins
// each file with a fresh record; Buf holds data only as far as Len says, so
// it is left as it is (clearing and copying its 64 KB cost a tenth of a run).
struct WriterRecTyp {
    WriterRecTyp() {} // the buffer stays uninitialised
    char Buf[OutBufSize];
    int Len = 0; // the bytes of Buf in use
};
WriterRecTyp Wr;

const char DigitPairs[] = "00010203040506070809101112131415161718192021222324"
                          "25262728293031323334353637383940414243444546474849"
                          "50515253545556575859606162636465666768697071727374"
                          "75767778798081828384858687888990919293949596979899";

// The numbers 0 to 999, four bytes each: three digits with leading zeros and
// the count of digits without them.  A group of three digits is copied from
// here in one four-byte move (the fourth byte is overwritten by what
// follows); a leading group from its first digit that is not a leading zero.
struct DigitTableRec {
    char Text[4 * 1000 + 4];
    constexpr DigitTableRec() : Text()
    {
        for (int i = 0; i < 1000; i++) {
            Text[4 * i] = static_cast<char>('0' + i / 100);
            Text[4 * i + 1] = static_cast<char>('0' + i / 10 % 10);
            Text[4 * i + 2] = static_cast<char>('0' + i % 10);
            Text[4 * i + 3] = static_cast<char>(i >= 100 ? 3 : i >= 10 ? 2 : 1);
        }
    }
};
constexpr DigitTableRec DigitTable;

// Writes the three digits of v < 1000 with leading zeros; four bytes are
// stored.
inline char *Put_Three(char *p, uint32_t v)
{
    memcpy(p, DigitTable.Text + 4 * v, 4);
    return p + 3;
}

// Writes v < 1000 without leading zeros; four bytes are stored.
inline char *Put_Leading(char *p, uint32_t v)
{
    int n = DigitTable.Text[4 * v + 3];
    memcpy(p, DigitTable.Text + 4 * v + 3 - n, 4);
    return p + n;
}

// Hands the buffer to OutFile; the first failed write is recorded.
void Flush_Buffer()
{
    errno = 0;
    if (Wr.Len > 0 && FailText[0] == '\0' &&
        fwrite(Wr.Buf, 1, static_cast<size_t>(Wr.Len), OutFile) != static_cast<size_t>(Wr.Len))
        Set_Failure("Writing Output: %s", strerror(errno != 0 ? errno : EIO));
    Wr.Len = 0;
}

// Room for one more line at the end of the buffer.
char *Line_Start()
{
    if (Wr.Len > OutBufSize - MaxLine)
        Flush_Buffer();
    return Wr.Buf + Wr.Len;
}

// Ends a line begun at Line_Start, its last byte just before p.
void Line_End(char *p) { Wr.Len = static_cast<int>(p - Wr.Buf); }

// Copies a string literal, its length known when compiling.
template <size_t N> char *Put_Lit(char *p, const char (&Text)[N])
{
    memcpy(p, Text, N - 1);
    return p + N - 1;
}

// Writes two decimal digits of v < 100.
char *Put_Pair(char *p, uint32_t v)
{
    memcpy(p, DigitPairs + 2 * v, 2);
    return p + 2;
}

// Writes v in decimal, exactly Width digits with leading zeros.
char *Put_Fixed(char *p, uint32_t v, int Width)
{
    char *End = p + Width;
    char *q = End;
    while (q - p >= 2) {
        q -= 2;
        Put_Pair(q, v % 100);
        v /= 100;
    }
    if (q > p)
        *--q = static_cast<char>('0' + v % 10);
    return End;
}

// Writes v in decimal without leading zeros; the short numbers that make up
// most of a path take no loop.
inline char *Put_Unsigned(char *p, uint32_t v)
{
    if (v < 1000) // every frame number
        return Put_Leading(p, v);
    if (v < 1000000)
        return Put_Three(Put_Leading(p, v / 1000), v % 1000);
    int n = 4;
    for (uint32_t Limit = 10000; n < 10 && v >= Limit; Limit *= 10)
        n++;
    return Put_Fixed(p, v, n);
}

char *Put_Int(char *p, int v)
{
    if (v < 0) {
        *p++ = '-';
        return Put_Unsigned(p, 0u - static_cast<uint32_t>(v));
    }
    return Put_Unsigned(p, static_cast<uint32_t>(v));
}

// Keeps the rare path out of the common one, which then needs fewer
// registers saved on every call.
#if defined(_MSC_VER)
#define RARE_PATH __declspec(noinline)
#else
#define RARE_PATH __attribute__((noinline))
#endif
// And the common path inlined where it is used, saving a call per number.
#if defined(_MSC_VER)
#define COMMON_PATH __forceinline
#elif defined(__GNUC__)
#define COMMON_PATH inline __attribute__((always_inline))
#else
#define COMMON_PATH inline
#endif

// Writes the whole number m * 2^e (m < 2^24, 0 <= e <= 104) in decimal: the
// 128-bit value is split into nine-digit groups by long division.
RARE_PATH char *Put_Big(char *p, uint32_t m, int e)
{
    uint32_t Limb[5] = {0, 0, 0, 0, 0}; // little-endian 32-bit limbs
    uint64_t Wide = static_cast<uint64_t>(m) << (e % 32);
    Limb[e / 32] = static_cast<uint32_t>(Wide);
    Limb[e / 32 + 1] = static_cast<uint32_t>(Wide >> 32);
    uint32_t Group[5];
    int Groups = 0;
    int Top = 4;
    while (Top >= 0) {
        uint64_t Rem = 0;
        for (int i = Top; i >= 0; i--) {
            uint64_t Cur = (Rem << 32) | Limb[i];
            Limb[i] = static_cast<uint32_t>(Cur / 1000000000u);
            Rem = Cur % 1000000000u;
        }
        Group[Groups++] = static_cast<uint32_t>(Rem);
        while (Top >= 0 && Limb[Top] == 0)
            Top--;
    }
    p = Put_Unsigned(p, Group[--Groups]);
    while (Groups > 0)
        p = Put_Fixed(p, Group[--Groups], 9);
    return p;
}

// Writes the six decimals of Frac < 10^6 after a point; eight bytes are
// stored.
inline char *Put_Decimals(char *p, uint32_t Frac)
{
    uint32_t High = Frac / 1000;
    *p = '.';
    Put_Three(p + 1, High);
    return Put_Three(p + 4, Frac - High * 1000);
}

// Writes v as Format_Float describes, for the values Put_Float leaves: whole
// numbers of 2^24 and more, and magnitudes below 2^-9.
RARE_PATH char *Put_Float_Rare(char *p, bool Neg, uint32_t m, int k)
{
    if (k <= 0) { // a whole number
        if (Neg)
            *p++ = '-';
        p = Put_Big(p, m, -k);
        return Put_Lit(p, ".000000");
    }
    // The decimals are m times 10^6 over 2^k, rounded to nearest with ties
    // to even; m * 10^6 < 2^44, so from k = 45 on (below 2^-21) every
    // value rounds to 0.
    uint32_t Frac = 0;
    if (k <= 44) {
        uint64_t Scaled = static_cast<uint64_t>(m) * 1000000u;
        uint64_t Low = Scaled & ((uint64_t(1) << k) - 1), Half = uint64_t(1) << (k - 1);
        Frac = static_cast<uint32_t>(Scaled >> k);
        if (Low > Half || (Low == Half && (Frac & 1) != 0))
            Frac++;
    }
    if (Neg && Frac != 0)
        *p++ = '-';
    *p++ = '0';
    return Put_Decimals(p, Frac);
}

// Writes v as Format_Float describes; one byte beyond the text may be
// stored (where Format_Float puts the terminator).  Every number of the
// include file comes here, so the usual values take one road in 32-bit words that costs
// about as much on a 32-bit machine as on a 64-bit one: v = m / 2^k with a
// 24-bit m and k from 1 to 32 (magnitudes from 2^-9 to 2^24); the whole part
// is m >> k; the fraction, shifted to fill 32 bits, times 10^6 gives the six
// decimals in its high word and what lies below them in its low word, so
// that rounding to nearest with ties to even is one add and the shift by 32.
COMMON_PATH char *Put_Float(char *p, float v)
{
    uint32_t Bits = Float_Bits(v);
    bool Neg = (Bits & FloatSignBit) != 0;
    uint32_t Field = Float_Field(Bits);
    uint32_t m = (Bits & FloatFracMask) | FloatLeadBit;
    int k = FloatScale - static_cast<int>(Field); // v = m / 2^k for a normal v
    if (static_cast<unsigned>(k - 1) >= 32) {
        if ((Bits & ~FloatSignBit) == 0)
            return Put_Lit(p, "0.000000"); // either zero
        if (Field == 0) // a subnormal, m / 2^(FloatScale - 1)
            return Put_Float_Rare(p, Neg, Bits & FloatFracMask, FloatScale - 1);
        return Put_Float_Rare(p, Neg, m, k);
    }
    uint32_t Whole = k <= FloatFracBits ? m >> k : 0;
    uint32_t Fraction = m << (32 - k); // the bits of the whole part shift out
    uint64_t Scaled = static_cast<uint64_t>(Fraction) * 1000000u;
    uint32_t Frac = static_cast<uint32_t>(
        (Scaled + 0x7FFFFFFFu + ((Scaled >> 32) & 1)) >> 32); // round, ties to even
    if (Frac == 1000000u) {
        Frac = 0;
        Whole++;
    }
    if (Neg && (Whole | Frac) != 0)
        *p++ = '-';
    if (Whole < 1000)
        p = Put_Leading(p, Whole);
    else
        p = Put_Unsigned(p, Whole);
    return Put_Decimals(p, Frac);
}

// Writes the vector v as "<x,y,z>".
char *Put_Vector(char *p, const EndPointRecTyp &v)
{
    *p++ = '<';
    p = Put_Float(p, v.x);
    *p++ = ',';
    p = Put_Float(p, v.y);
    *p++ = ',';
    p = Put_Float(p, v.z);
    *p++ = '>';
    return p;
}

// Writes the three declarations of --motion for one frame.
char *Put_Motion(char *p, const EndPointRecTyp &Vel, const EndPointRecTyp &Dir, float Dist)
{
    p = Put_Lit(p, "        #declare HERMITE_VEL = ");
    p = Put_Vector(p, Vel);
    p = Put_Lit(p, ";\n        #declare HERMITE_DIR = ");
    p = Put_Vector(p, Dir);
    p = Put_Lit(p, ";\n        #declare HERMITE_DIST = ");
    p = Put_Float(p, Dist);
    return Put_Lit(p, ";\n");
}

} // namespace

namespace {

// A file's bytes read against the lines the writer produces.  Each step
// matches, or finds a difference (Bad), or finds that the bytes have ended
// (Cut): the file may have been cut off there, and every later step then
// matches too.
struct ScanRecTyp {
    const char *Text;
    size_t Len, At;
    int Eol;  // the file's line end: 0 not yet seen, 1 LF, 2 CR LF
    bool Cut; // the bytes ended before the grammar did
    bool Bad; // a difference
};

// True while the scan goes on: no difference, and bytes left.
bool Going(const ScanRecTyp &S) { return !S.Cut && !S.Bad; }

// True when the bytes ahead agree with Text as far as both go: a line that
// may begin there.
bool Ahead(const ScanRecTyp &S, const char *Text, size_t n)
{
    size_t Rest = S.Len - S.At;
    return memcmp(S.Text + S.At, Text, Rest < n ? Rest : n) == 0;
}
template <size_t N> bool Ahead(const ScanRecTyp &S, const char (&Text)[N])
{
    return Ahead(S, Text, N - 1);
}

// Matches n bytes of Text.
void Match(ScanRecTyp &S, const char *Text, size_t n)
{
    if (!Going(S))
        return;
    size_t Rest = S.Len - S.At;
    S.Bad = memcmp(S.Text + S.At, Text, Rest < n ? Rest : n) != 0;
    S.Cut = !S.Bad && Rest < n;
    S.At += Rest < n ? Rest : n;
}
template <size_t N> void Match(ScanRecTyp &S, const char (&Text)[N]) { Match(S, Text, N - 1); }

// Matches a line end: the first one decides between LF and CR LF for all.
void Match_Eol(ScanRecTyp &S)
{
    if (!Going(S))
        return;
    if (S.At == S.Len) {
        S.Cut = true;
        return;
    }
    if (S.Eol == 0)
        S.Eol = S.Text[S.At] == '\r' ? 2 : 1;
    if (S.Eol == 2)
        Match(S, "\r\n");
    else
        Match(S, "\n");
}

// Matches the digits of a number, at most Max of them and no leading zero;
// false when the bytes end inside it (it may go on) or it is no number.
bool Match_Digits(ScanRecTyp &S, int Max, uint32_t *Value, bool *AllZero)
{
    *Value = 0;
    *AllZero = true;
    int n = 0;
    while (S.At < S.Len && S.Text[S.At] >= '0' && S.Text[S.At] <= '9') {
        if (n == Max || (n == 1 && *AllZero)) { // too long, or a leading zero
            S.Bad = true;
            return false;
        }
        uint32_t d = static_cast<uint32_t>(S.Text[S.At] - '0');
        *AllZero = *AllZero && d == 0;
        if (n < 9)
            *Value = *Value * 10 + d;
        S.At++;
        n++;
    }
    S.Cut = S.At == S.Len;
    S.Bad = !S.Cut && n == 0;
    return Going(S);
}

// Matches a "-" if one is there; true when it was.
bool Match_Sign(ScanRecTyp &S)
{
    S.Cut = S.At == S.Len;
    bool Neg = Going(S) && S.Text[S.At] == '-';
    S.At += Neg;
    return Neg;
}

// Matches an integer from Min to Max as Put_Int writes it, and gives it (0
// when the bytes end inside it).
long Match_Int(ScanRecTyp &S, long Min, long Max)
{
    if (!Going(S))
        return 0;
    bool Neg = Match_Sign(S);
    uint32_t v;
    bool Zero;
    if (!Going(S) || !Match_Digits(S, 5, &v, &Zero))
        return 0;
    long Value = Neg ? -static_cast<long>(v) : static_cast<long>(v);
    S.Bad = (Neg && Zero) || Value < Min || Value > Max;
    return Value;
}

// Matches a number as Put_Float writes it: a sign only on a value that is
// not zero, up to 39 whole digits, the point and six decimals.
void Match_Float(ScanRecTyp &S)
{
    if (!Going(S))
        return;
    bool Neg = Match_Sign(S);
    uint32_t v; // only its first digits: the rest are not needed
    bool WholeZero;
    if (!Going(S) || !Match_Digits(S, 39, &v, &WholeZero))
        return;
    Match(S, ".");
    size_t Start = S.At;
    while (Going(S) && S.At - Start < 6) {
        S.Cut = S.At == S.Len;
        S.Bad = !S.Cut && (S.Text[S.At] < '0' || S.Text[S.At] > '9');
        S.At += Going(S);
    }
    bool FracZero = memcmp(S.Text + Start, "000000", S.At - Start) == 0;
    S.Bad = S.Bad || (Going(S) && Neg && WholeZero && FracZero);
}

// Matches "<x,y,z>;" as a vector is declared.
void Match_Vector(ScanRecTyp &S)
{
    Match(S, "<");
    Match_Float(S);
    Match(S, ",");
    Match_Float(S);
    Match(S, ",");
    Match_Float(S);
    Match(S, ">;");
}

// Matches the rest of the failed run's #error line: the message as
// Write_Pov_String writes it, its closing quote and the line end.
void Match_Message(ScanRecTyp &S)
{
    for (size_t n = 0; Going(S); n++) {
        if (S.At == S.Len) {
            S.Cut = true;
            return;
        }
        unsigned char c = static_cast<unsigned char>(S.Text[S.At++]);
        if (c == '"')
            break;
        if (c == '\\') { // only the two escapes written
            S.Cut = S.At == S.Len;
            S.Bad = !S.Cut && S.Text[S.At] != '\\' && S.Text[S.At] != '"';
            S.At += Going(S);
        }
        S.Bad = S.Bad || c < 0x20 || c == 0x7F || n == 4 * MaxFail;
    }
    Match_Eol(S);
}

// The lines each case declares after HERMITE_VEC when the motion is written
// (tragora --motion), in this order: a vector, or one number.
struct MotionLineRecTyp {
    const char *Start;
    size_t Len;
    bool Vector;
};
#define MOTION_LINE(Text, Vector) {Text, sizeof Text - 1, Vector}
const MotionLineRecTyp MotionLines[] = {
    MOTION_LINE("        #declare HERMITE_VEL = ", true),
    MOTION_LINE("        #declare HERMITE_DIR = ", true),
    MOTION_LINE("        #declare HERMITE_DIST = ", false),
};
#undef MOTION_LINE

// The quick road through the cases of a long include file: a case of the
// usual form (no motion lines, coordinates below 1000) is checked with a
// few word compares instead of the steps above, which it must agree with
// wherever it answers; any case it is not sure of, it leaves to them.
const size_t QuickRoom = 192; // bytes ahead that a quick case never reads past

// True when the N - 1 bytes at p are those of Text.
template <size_t N> bool Same(const char *p, const char (&Text)[N])
{
    const size_t n = N - 1;
    if (n < 8)
        return memcmp(p, Text, n) == 0;
    uint64_t a, b;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        memcpy(&a, p + i, 8);
        memcpy(&b, Text + i, 8);
        if (a != b)
            return false;
    }
    memcpy(&a, p + n - 8, 8); // the last eight, overlapping the others
    memcpy(&b, Text + n - 8, 8);
    return a == b;
}

// True when the bytes of a Word at p are all decimal digits.
template <class Word> bool All_Digits(const char *p)
{
    Word w;
    memcpy(&w, p, sizeof w);
    Word Zeros = static_cast<Word>(0x3030303030303030u), Lift = static_cast<Word>(0x7676767676767676u),
         High = static_cast<Word>(0x8080808080808080u);
    Word t = w ^ Zeros; // a digit becomes 0 to 9, any other byte something else
    return ((static_cast<Word>(t + Lift) | t) & High) == 0;
}

// Takes a number at p as Put_Float writes one below 1000: true, and p moved
// past it, when it is one.
COMMON_PATH bool Quick_Float(const char *&p)
{
    const char *q = p;
    bool Neg = *q == '-';
    q += Neg;
    int n = 0;
    while (n < 4 && static_cast<unsigned>(q[n] - '0') <= 9)
        n++;
    if (n == 0 || n == 4 || (n > 1 && q[0] == '0') || q[n] != '.')
        return false;
    const char *d = q + n + 1;
    if (!All_Digits<uint32_t>(d) || !All_Digits<uint16_t>(d + 4))
        return false;
    if (Neg && n == 1 && q[0] == '0' && Same(d, "000000"))
        return false; // a "-" on zero: the steps refuse it
    p = d + 6;
    return true;
}

// Matches case Frame as Match_Cases does for a file without motion lines
// whose line end is known; false, and nothing matched, when not sure.
bool Quick_Case(ScanRecTyp &S, int Frame)
{
    if (S.Eol == 0 || S.Len - S.At < QuickRoom)
        return false;
    const char *p = S.Text + S.At;
    if (!Same(p, "    #case ("))
        return false;
    p += sizeof "    #case (" - 1;
    char Number[8];
    const char *End = Put_Int(Number, Frame);
    for (const char *c = Number; c < End; c++, p++)
        if (*p != *c)
            return false;
    bool Crlf = S.Eol == 2;
    if (Crlf ? !Same(p, ")\r\n        #declare HERMITE_VEC = <")
             : !Same(p, ")\n        #declare HERMITE_VEC = <"))
        return false;
    p += sizeof ")\n        #declare HERMITE_VEC = <" - 1 + Crlf;
    if (!Quick_Float(p) || *p++ != ',' || !Quick_Float(p) || *p++ != ',' || !Quick_Float(p))
        return false;
    if (Crlf ? !Same(p, ">;\r\n        #break;\r\n") : !Same(p, ">;\n        #break;\n"))
        return false;
    p += sizeof ">;\n        #break;\n" - 1 + 2 * Crlf;
    S.At = static_cast<size_t>(p - S.Text);
    return true;
}

// Matches the cases, frame 0 on, and the closing lines.
void Match_Cases(ScanRecTyp &S)
{
    int Motion = -1; // the cases declare the motion: not known yet, 0 or 1
    for (int Frame = 0; Going(S) && Ahead(S, "    #case ("); Frame++) {
        S.Bad = Frame == MaxPoints;
        if (!S.Bad && Motion == 0 && Quick_Case(S, Frame)) {
            while (Frame + 1 < MaxPoints && Quick_Case(S, Frame + 1))
                Frame++;
            continue;
        }
        Match(S, "    #case (");
        char Number[8];
        char *End = Put_Int(Number, Frame);
        Match(S, Number, static_cast<size_t>(End - Number));
        Match(S, ")");
        Match_Eol(S);
        Match(S, "        #declare HERMITE_VEC = ");
        Match_Vector(S);
        Match_Eol(S);
        if (Going(S) && Motion < 0)
            Motion = Ahead(S, MotionLines[0].Start, MotionLines[0].Len);
        for (const MotionLineRecTyp &m : MotionLines) {
            if (Motion != 1)
                break;
            Match(S, m.Start, m.Len);
            if (m.Vector)
                Match_Vector(S);
            else {
                Match_Float(S);
                Match(S, ";");
            }
            Match_Eol(S);
        }
        Match(S, "        #break;");
        Match_Eol(S);
    }
    Match(S, "    #else");
    Match_Eol(S);
    Match(S, "        #error \"Invalid Hermite Frame\"");
    Match_Eol(S);
    Match(S, "#end // switch HERMITE_FRAME");
    Match_Eol(S);
}

// Matches the echo of the control points, the empty line and the switch.
void Match_Echo(ScanRecTyp &S)
{
    Match(S, "// Echoing ");
    long Count = Match_Int(S, 1, MaxCtrl);
    Match(S, " Control Points");
    Match_Eol(S);
    for (long k = 0; k < Count; k++) {
        Match(S, "// ");
        for (int Group = 0; Group < 2; Group++) {
            Match_Float(S);
            Match(S, " ");
            Match_Float(S);
            Match(S, " ");
            Match_Float(S);
            Match(S, "   ");
        }
        Match_Int(S, INT16_MIN, INT16_MAX);
        Match_Eol(S);
    }
    // The options' comment lines, each there or not, in this order.
    const char *const OptionLines[] = {MotionLine, EvenSpeedLine};
    for (const char *Line : OptionLines) {
        size_t LineLen = strlen(Line) - 1; // without its line end
        if (Going(S) && Ahead(S, Line, LineLen)) {
            Match(S, Line, LineLen);
            Match_Eol(S);
        }
    }
    Match_Eol(S);
    Match(S, SwitchLine);
    Match_Eol(S);
}

} // namespace

bool Is_Include(const char *Start, size_t Len)
{
    if (Len == 0)
        return false;
    ScanRecTyp S = {Start, Len, 0, 0, false, false};
    const size_t HeaderLen = sizeof HeaderLine - 2; // without its line end
    if (Ahead(S, InPlaceMark)) { // written in place, the header still to come
        Match(S, InPlaceMark);
        for (size_t n = sizeof InPlaceMark - 1; n < HeaderLen; n++)
            Match(S, " ");
    } else
        Match(S, HeaderLine, HeaderLen);
    Match_Eol(S);
    if (Going(S) && Ahead(S, FailedLine)) {
        Match(S, FailedLine);
        Match_Message(S);
    } else {
        Match_Echo(S);
        Match_Cases(S);
    }
    return !S.Bad && (S.Cut || S.At == S.Len);
}

bool Write_Pov_String(FILE *Out, const char *Text)
{
    bool Ok = putc('"', Out) != EOF;
    for (const char *p = Text; *p != '\0' && Ok; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            Ok = putc('\\', Out) != EOF && putc(c, Out) != EOF;
        else if (c < 0x20 || c == 0x7F)
            Ok = fprintf(Out, "\\\\x%02X", c) > 0;
        else
            Ok = putc(c, Out) != EOF;
    }
    return Ok && putc('"', Out) != EOF;
}

void Write_Failed_Include(FILE *Out, const char *Message)
{
    fputs(HeaderLine, Out);
    fputs("#error ", Out);
    char Text[MaxFail + 16];
    snprintf(Text, sizeof Text, "tragora: %s", Message);
    Write_Pov_String(Out, Text);
    putc('\n', Out);
}

int Format_Float(float v, char (&Text)[MaxNumber])
{
    char *End = Put_Float(Text, v);
    *End = '\0';
    return static_cast<int>(End - Text);
}

void Start_Output()
{
    Wr.~WriterRecTyp();
    new (&Wr) WriterRecTyp;
    char *p = Line_Start();
    p = Put_Lit(p, HeaderLine);
    p = Put_Lit(p, CommentStart);
    p = Put_Lit(p, " Echoing ");
    p = Put_Int(p, CtrlCnt);
    p = Put_Lit(p, " Control Points\n");
    Line_End(p);
    for (int k = 0; k < CtrlCnt; k++) {
        const CtrlRecTyp &c = CPoints[k];
        p = Line_Start();
        p = Put_Lit(p, CommentStart);
        *p++ = ' ';
        p = Put_Float(p, c.Vpt.x);
        *p++ = ' ';
        p = Put_Float(p, c.Vpt.y);
        *p++ = ' ';
        p = Put_Float(p, c.Vpt.z);
        p = Put_Lit(p, "   ");
        p = Put_Float(p, c.DVpt.x);
        *p++ = ' ';
        p = Put_Float(p, c.DVpt.y);
        *p++ = ' ';
        p = Put_Float(p, c.DVpt.z);
        p = Put_Lit(p, "   ");
        p = Put_Int(p, c.Frames);
        *p++ = '\n';
        Line_End(p);
    }
    p = Line_Start();
    if (MotionOption)
        p = Put_Lit(p, MotionLine);
    if (EvenSpeedOption)
        p = Put_Lit(p, EvenSpeedLine);
    *p++ = '\n';
    p = Put_Lit(p, SwitchLine);
    *p++ = '\n';
    Line_End(p);
}

void Write_Output(const EndPointRecTyp &Point, int16_t frame)
{
    char *p = Line_Start();
    p = Put_Lit(p, "    #case (");
    p = Put_Int(p, frame);
    p = Put_Lit(p, ")\n        #declare HERMITE_VEC = <");
    p = Put_Float(p, Point.x);
    *p++ = ',';
    p = Put_Float(p, Point.y);
    *p++ = ',';
    p = Put_Float(p, Point.z);
    p = Put_Lit(p, ">;\n");
    if (MotionOption)
        p = Put_Motion(p, VVel[frame], VDir[frame], VDist[frame]);
    Line_End(Put_Lit(p, "        #break;\n"));
}

void End_Output()
{
    char *p = Line_Start();
    Line_End(Put_Lit(p, "    #else\n        #error \"Invalid Hermite Frame\"\n"
                         "#end // switch HERMITE_FRAME\n"));
    Flush_Buffer();
}

static_assert(MaxLineRoom <= MaxLine, "Begin_Line gives the room it promises");

char *Begin_Line() { return Line_Start(); }

void End_Line(char *p) { Line_End(p); }

char *Put_Number(char *p, float v) { return Put_Float(p, v); }

char *Put_Whole(char *p, int v) { return Put_Int(p, v); }

void Put_Text(const char *Text, size_t Len)
{
    while (Len > 0) {
        size_t n = Len < static_cast<size_t>(MaxLine) ? Len : static_cast<size_t>(MaxLine);
        char *p = Line_Start();
        memcpy(p, Text, n);
        Line_End(p + n);
        Text += n;
        Len -= n;
    }
}

void Flush_Output() { Flush_Buffer(); }

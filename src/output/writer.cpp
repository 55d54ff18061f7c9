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
#include <cstring>

namespace {

const int OutBufSize = 1 << 16;
const int MaxLine = 512; // longer than any line written (the echo of six
                         // numbers of up to 47 characters is the longest)

// A float with exponent field Field (1 for the subnormals) and significand m,
// the implicit bit included, is m / 2^(FloatScale - Field): the exponent bias
// 127 and the 23 fraction bits below the binary point of m.
const int FloatScale = 127 + 23;

char OutBuf[OutBufSize];
int OutLen;

const char DigitPairs[] = "00010203040506070809101112131415161718192021222324"
                          "25262728293031323334353637383940414243444546474849"
                          "50515253545556575859606162636465666768697071727374"
                          "75767778798081828384858687888990919293949596979899";

// Hands the buffer to OutFile; the first failed write is recorded.
void Flush_Buffer()
{
    errno = 0;
    if (OutLen > 0 && FailText[0] == '\0' &&
        fwrite(OutBuf, 1, static_cast<size_t>(OutLen), OutFile) != static_cast<size_t>(OutLen))
        Set_Failure("Writing Output: %s", strerror(errno != 0 ? errno : EIO));
    OutLen = 0;
}

// Room for one more line at the end of the buffer.
char *Line_Start()
{
    if (OutLen > OutBufSize - MaxLine)
        Flush_Buffer();
    return OutBuf + OutLen;
}

// Ends a line begun at Line_Start, its last byte just before p.
void Line_End(char *p) { OutLen = static_cast<int>(p - OutBuf); }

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
    if (v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v < 100)
        return Put_Pair(p, v);
    if (v < 1000) { // every frame number
        *p = static_cast<char>('0' + v / 100);
        return Put_Pair(p + 1, v % 100);
    }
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

// Writes v as Format_Float describes.
char *Put_Float(char *p, float v)
{
    uint32_t Bits;
    memcpy(&Bits, &v, sizeof Bits);
    bool Neg = (Bits >> 31) != 0;
    uint32_t Field = (Bits >> 23) & 0xFF;
    uint32_t m = Field == 0 ? Bits & 0x7FFFFF : (Bits & 0x7FFFFF) | 0x800000;
    int k = FloatScale - (Field == 0 ? 1 : static_cast<int>(Field)); // v = m / 2^k
    if (k <= 0) { // a whole number
        if (Neg)
            *p++ = '-';
        p = Put_Big(p, m, -k);
        return Put_Lit(p, ".000000");
    }
    // The whole part is m >> k; the decimals are the rest times 10^6,
    // rounded to nearest with ties to even.  Rest * 10^6 < 2^44, so from
    // k = 46 on (below 2^-22) every value rounds to 0.
    uint32_t Whole = k < 24 ? m >> k : 0;
    uint32_t Frac = 0;
    if (k <= 45) {
        uint64_t Rest = k < 24 ? m & ((uint32_t(1) << k) - 1) : m;
        uint64_t Scaled = Rest * 1000000u;
        uint64_t Low = Scaled & ((uint64_t(1) << k) - 1), Half = uint64_t(1) << (k - 1);
        Frac = static_cast<uint32_t>(Scaled >> k);
        if (Low > Half || (Low == Half && (Frac & 1) != 0))
            Frac++;
        if (Frac == 1000000u) {
            Frac = 0;
            Whole++;
        }
    }
    if (Neg && (Whole | Frac) != 0)
        *p++ = '-';
    p = Put_Unsigned(p, Whole);
    *p++ = '.';
    // The six decimals as three pairs, spelled out: Put_Fixed's loop here
    // costs a seventh of a whole run's instructions.
    uint32_t High = Frac / 10000, Mid = Frac / 100 - High * 100;
    p = Put_Pair(p, High);
    p = Put_Pair(p, Mid);
    return Put_Pair(p, Frac - Frac / 100 * 100);
}

} // namespace

// Checks the file's lines from the start: while they are comment lines or
// empty (an LF or CR LF end, the platform's text line end either way) the
// switch may still follow.
bool Is_Include(const char *Start, size_t Len)
{
    static_assert(HeaderLine[0] == CommentStart[0] && HeaderLine[1] == CommentStart[1],
                  "the header is one of the comment lines");
    const size_t CommentLen = sizeof CommentStart - 1, SwitchLen = sizeof SwitchLine - 1;
    size_t At = 0;
    bool Commented = false; // a comment line has been seen
    while (At < Len) {
        const char *Line = Start + At;
        size_t Rest = Len - At;
        const char *End = static_cast<const char *>(memchr(Line, '\n', Rest));
        size_t LineLen = End != nullptr ? static_cast<size_t>(End - Line) : Rest;
        if (LineLen > 0 && Line[LineLen - 1] == '\r')
            LineLen--;
        if (LineLen >= CommentLen && memcmp(Line, CommentStart, CommentLen) == 0)
            Commented = true;
        else if (LineLen != 0)
            return Commented && LineLen == SwitchLen && memcmp(Line, SwitchLine, SwitchLen) == 0;
        if (End == nullptr)
            return false; // the switch line is not among the bytes read
        At += static_cast<size_t>(End - Line) + 1;
    }
    return false;
}

int Format_Float(float v, char (&Text)[MaxNumber])
{
    char *End = Put_Float(Text, v);
    *End = '\0';
    return static_cast<int>(End - Text);
}

void Start_Output()
{
    OutLen = 0;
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
    Line_End(Put_Lit(p, ">;\n        #break;\n"));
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

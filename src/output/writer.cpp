// The include file in the POV-Ray scene language.  A scene sets the frame
// number, includes the file and finds that frame's position (and with the
// options its motion and orientation) declared; any other frame number stops
// the parse with an error.  The fixed texts are those of IncludeTexts.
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
#include "include_text.h"

namespace {

const int OutBufSize = 1 << 16;
const int MaxLine = 2048; // longer than anything written at one Line_Start (a
                          // frame's case with --motion and --orient, 25
                          // numbers of up to 47 characters, is the longest)

// The include file's text not yet handed to OutFile.  Start_Output begins
// each file with a fresh record; Buf holds data only as far as Len says, so
// it is left as it is (clearing and copying its 64 KB cost a tenth of a run).
struct WriterRecTyp {
    WriterRecTyp() {} // the buffer stays uninitialised
    char Buf[OutBufSize];
    int Len = 0;              // the bytes of Buf in use
    // Each case has an option's lines, and what writes such a case: set by
    // Start_Output.
    bool OptionLines = false;
    void (*Option_Case)(const EndPointRecTyp &Point, int16_t frame) = nullptr;
};
WriterRecTyp Wr;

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

// Writes v as Put_Float does, by a shorter road for a magnitude from 2^-9
// to below 1 (v = m / 2^k with k from 24 to 32), the usual size of a unit
// vector's components and of a frame's step: the whole part is 0, or 1 when
// the decimals round up to 1000000, and the decimals (at least 0.001953) are
// never all zero, so a negative value always has its sign.
COMMON_PATH char *Put_Small_Float(char *p, float v)
{
    uint32_t Bits = Float_Bits(v);
    int k = FloatScale - static_cast<int>(Float_Field(Bits));
    if (static_cast<unsigned>(k - 24) > 32 - 24)
        return Put_Float(p, v);
    uint32_t m = (Bits & FloatFracMask) | FloatLeadBit;
    uint64_t Scaled = static_cast<uint64_t>(m << (32 - k)) * 1000000u;
    uint32_t Frac = static_cast<uint32_t>(
        (Scaled + 0x7FFFFFFFu + ((Scaled >> 32) & 1)) >> 32); // round, ties to even
    uint32_t Whole = Frac == 1000000u ? 1 : 0;
    *p = '-';
    p += Bits >> 31;
    *p++ = static_cast<char>('0' + Whole);
    return Put_Decimals(p, Whole != 0 ? 0 : Frac);
}

// Writes the three numbers of v, their separators between them, by
// Put_Small_Float; inlined, as the position's numbers are.
COMMON_PATH char *Put_Triple(char *p, const EndPointRecTyp &v)
{
    p = Put_Small_Float(p, v.x);
    *p++ = Byte_Of(Separator);
    p = Put_Small_Float(p, v.y);
    *p++ = Byte_Of(Separator);
    return Put_Small_Float(p, v.z);
}

// Writes the vector v as a vector's value.
COMMON_PATH char *Put_Vector(char *p, const EndPointRecTyp &v)
{
    *p++ = Byte_Of(VectorStart);
    p = Put_Triple(p, v);
    *p++ = Byte_Of(VectorEnd);
    return p;
}

// Writes the three declarations of --motion for one frame.
COMMON_PATH char *Put_Motion(char *p, const EndPointRecTyp &Vel, const EndPointRecTyp &Dir,
                             float Dist)
{
    p = Put_Lit(p, INC_VEL_START_TEXT);
    p = Put_Vector(p, Vel);
    p = Put_Lit(p, INC_DECLARE_END_TEXT INC_LINE_END_TEXT INC_DIR_START_TEXT);
    p = Put_Vector(p, Dir);
    p = Put_Lit(p, INC_DECLARE_END_TEXT INC_LINE_END_TEXT INC_DIST_START_TEXT);
    p = Put_Float(p, Dist);
    return Put_Lit(p, INC_DECLARE_END_TEXT INC_LINE_END_TEXT);
}

// Writes the declarations of --orient for one frame: the direction of
// travel when --motion has not declared it, the up and right vectors, and
// the matrix whose rows are right, up and the direction.
char *Put_Orient(char *p, bool WithDir, const EndPointRecTyp &Dir, const EndPointRecTyp &Up,
                 const EndPointRecTyp &Right)
{
    if (WithDir) {
        p = Put_Lit(p, INC_DIR_START_TEXT);
        p = Put_Vector(p, Dir);
        p = Put_Lit(p, INC_DECLARE_END_TEXT INC_LINE_END_TEXT);
    }
    p = Put_Lit(p, INC_UP_START_TEXT);
    p = Put_Vector(p, Up);
    p = Put_Lit(p, INC_DECLARE_END_TEXT INC_LINE_END_TEXT INC_RIGHT_START_TEXT);
    p = Put_Vector(p, Right);
    p = Put_Lit(p, INC_DECLARE_END_TEXT INC_LINE_END_TEXT INC_TURN_START_TEXT);
    p = Put_Triple(p, Right);
    p = Put_Lit(p, INC_MATRIX_GAP_TEXT);
    p = Put_Triple(p, Up);
    p = Put_Lit(p, INC_MATRIX_GAP_TEXT);
    p = Put_Triple(p, Dir);
    return Put_Lit(p, INC_TURN_END_TEXT INC_LINE_END_TEXT);
}

// The cases with an option's lines (below).
void Write_Motion_Case(const EndPointRecTyp &Point, int16_t frame);
void Write_Orient_Case(const EndPointRecTyp &Point, int16_t frame);
void Write_Motion_Orient_Case(const EndPointRecTyp &Point, int16_t frame);

} // namespace

bool Write_Pov_String(FILE *Out, const char *Text)
{
    bool Ok = putc(Byte_Of(Quote), Out) != EOF;
    for (const char *p = Text; *p != '\0' && Ok; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            Ok = putc('\\', Out) != EOF && putc(c, Out) != EOF;
        else if (c < 0x20 || c == 0x7F)
            Ok = fprintf(Out, "\\\\x%02X", c) > 0;
        else
            Ok = putc(c, Out) != EOF;
    }
    return Ok && putc(Byte_Of(Quote), Out) != EOF;
}

void Write_Failed_Include(FILE *Out, const char *Message)
{
    fputs(INC_HEADER_TEXT INC_LINE_END_TEXT INC_FAILED_START_TEXT, Out);
    char Text[MaxFail + sizeof INC_FAILED_PREFIX_TEXT];
    snprintf(Text, sizeof Text, INC_FAILED_PREFIX_TEXT "%s", Message);
    Write_Pov_String(Out, Text);
    putc(Byte_Of(LineEnd), Out);
}

int Format_Float(float v, char (&Text)[MaxNumber])
{
    char *End = Put_Float(Text, v);
    *End = '\0';
    return static_cast<int>(End - Text);
}

int Format_Small_Float(float v, char (&Text)[MaxNumber])
{
    char *End = Put_Small_Float(Text, v);
    *End = '\0';
    return static_cast<int>(End - Text);
}

void Start_Output()
{
    Wr.~WriterRecTyp();
    new (&Wr) WriterRecTyp;
    char *p = Line_Start();
    p = Put_Lit(p, INC_HEADER_TEXT INC_LINE_END_TEXT INC_COUNT_START_TEXT);
    p = Put_Int(p, CtrlCnt);
    p = Put_Lit(p, INC_COUNT_END_TEXT INC_LINE_END_TEXT);
    Line_End(p);
    for (int k = 0; k < CtrlCnt; k++) {
        const CtrlRecTyp &c = CPoints[k];
        p = Line_Start();
        p = Put_Lit(p, INC_ECHO_START_TEXT);
        p = Put_Float(p, c.Vpt.x);
        *p++ = Byte_Of(EchoBlank);
        p = Put_Float(p, c.Vpt.y);
        *p++ = Byte_Of(EchoBlank);
        p = Put_Float(p, c.Vpt.z);
        p = Put_Lit(p, INC_ECHO_GAP_TEXT);
        p = Put_Float(p, c.DVpt.x);
        *p++ = Byte_Of(EchoBlank);
        p = Put_Float(p, c.DVpt.y);
        *p++ = Byte_Of(EchoBlank);
        p = Put_Float(p, c.DVpt.z);
        p = Put_Lit(p, INC_ECHO_GAP_TEXT);
        p = Put_Int(p, c.Frames);
        p = Put_Lit(p, INC_LINE_END_TEXT);
        Line_End(p);
    }
    p = Line_Start();
    if (MotionOption)
        p = Put_Lit(p, INC_MOTION_OPTION_TEXT INC_LINE_END_TEXT);
    if (EvenSpeedOption)
        p = Put_Lit(p, INC_EVEN_SPEED_OPTION_TEXT INC_LINE_END_TEXT);
    if (OrientOption)
        p = Put_Lit(p, INC_ORIENT_OPTION_TEXT INC_LINE_END_TEXT);
    p = Put_Lit(p, INC_LINE_END_TEXT INC_SWITCH_TEXT INC_LINE_END_TEXT);
    Line_End(p);
    Wr.OptionLines = MotionOption || OrientOption;
    Wr.Option_Case = !OrientOption ? Write_Motion_Case
                                   : (MotionOption ? Write_Motion_Orient_Case : Write_Orient_Case);
}

namespace {

// Writes the case of one frame, with the motion's lines or without: each
// kind in a function of its own, all its numbers inline, so that the plain
// case keeps its few registers and neither calls out for a number.  The
// orientation's lines follow the motion's.
template <bool Motion, bool Orient> COMMON_PATH void Write_Case(const EndPointRecTyp &Point, int16_t frame)
{
    char *p = Line_Start();
    p = Put_Lit(p, INC_CASE_START_TEXT);
    p = Put_Int(p, frame);
    p = Put_Lit(p, INC_CASE_END_TEXT INC_LINE_END_TEXT INC_VEC_START_TEXT INC_VECTOR_START_TEXT);
    p = Put_Float(p, Point.x);
    *p++ = Byte_Of(Separator);
    p = Put_Float(p, Point.y);
    *p++ = Byte_Of(Separator);
    p = Put_Float(p, Point.z);
    p = Put_Lit(p, INC_VECTOR_END_TEXT INC_DECLARE_END_TEXT INC_LINE_END_TEXT);
    if (Motion)
        p = Put_Motion(p, VVel[frame], VDir[frame], VDist[frame]);
    if (Orient) // the direction is declared once, with the motion when there is one
        p = Put_Orient(p, !Motion, VDir[frame], VUp[frame], VRight[frame]);
    Line_End(Put_Lit(p, INC_BREAK_TEXT INC_LINE_END_TEXT));
}

// Writes the case of one frame when options add lines to it: the motion's,
// the orientation's, or both.
RARE_PATH void Write_Motion_Case(const EndPointRecTyp &Point, int16_t frame)
{
    Write_Case<true, false>(Point, frame);
}
RARE_PATH void Write_Orient_Case(const EndPointRecTyp &Point, int16_t frame)
{
    Write_Case<false, true>(Point, frame);
}
RARE_PATH void Write_Motion_Orient_Case(const EndPointRecTyp &Point, int16_t frame)
{
    Write_Case<true, true>(Point, frame);
}

} // namespace

void Write_Output(const EndPointRecTyp &Point, int16_t frame)
{
    if (!Wr.OptionLines)
        Write_Case<false, false>(Point, frame);
    else
        Wr.Option_Case(Point, frame);
}

void End_Output()
{
    char *p = Line_Start();
    Line_End(Put_Lit(p, INC_ELSE_TEXT INC_LINE_END_TEXT INC_ERROR_TEXT INC_LINE_END_TEXT
                            INC_END_TEXT INC_LINE_END_TEXT));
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

// Recognises an include file this tool could have written: a file's bytes
// read line by line against what the writer produces, by full steps that
// parse every line, and by a quick road that checks the usual lines of a long
// file in whole words and vectors and leaves whatever it is not sure of to
// the steps.
#include "writer.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__) && !defined(TRAGORA_NO_VECTORS)
#include <emmintrin.h> // the quick road's test of a vector's bytes
#endif

#include "include_text.h"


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
    bool Quick; // the quick road may take the lines it is sure of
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

// The quick road through a long include file: an echo line or a case of the
// usual form (no motion lines, numbers below 1000) is checked with word
// compares instead of the steps above, which it must agree with wherever it
// answers; whatever it is not sure of, it leaves to them.
const size_t QuickRoom = 128; // bytes ahead that the quick road never reads past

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

// True when byte c is a decimal digit.
inline bool Is_Digit(char c) { return static_cast<unsigned>(c - '0') <= 9; }

// A number as Put_Float writes one below 1000, seen at the quick road: its
// length (0: not such a number, or one the steps refuse), its sign, and the
// count of its whole digits.
struct QuickNumberRec {
    int Len;
    bool Neg;
    int Whole;
};

#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) &&                           \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QUICK_LITTLE_ENDIAN 1 // the first byte of a word is its lowest
#else
#define QUICK_LITTLE_ENDIAN 0
#endif

// The top bit of each byte of the 8 at p that is not a decimal digit.
inline uint64_t Not_Digits(const char *p)
{
    uint64_t t;
    memcpy(&t, p, 8);
    t ^= 0x3030303030303030u; // a digit becomes 0 to 9, any other byte something else
    return (((t & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | t) & 0x8080808080808080u;
}

// The count of decimal digits that begin the 8 bytes at q, 4 when there are
// 4 or more.
inline int Leading_Digits(const char *q)
{
#if QUICK_LITTLE_ENDIAN
    return __builtin_ctzll(Not_Digits(q) | uint64_t(0x80) << 32) >> 3;
#else
    int n = 0;
    while (n < 4 && Is_Digit(q[n]))
        n++;
    return n;
#endif
}

// True when the 6 bytes at d (of 8 that may be read) are decimal digits.
inline bool Six_Digits(const char *d)
{
#if QUICK_LITTLE_ENDIAN
    return (Not_Digits(d) & 0x0000FFFFFFFFFFFFu) == 0;
#else
    return All_Digits<uint32_t>(d) && All_Digits<uint16_t>(d + 4);
#endif
}

// Takes the number at p; reads at most 13 bytes.
COMMON_PATH QuickNumberRec Quick_Number(const char *p)
{
    QuickNumberRec Num = {0, *p == '-', 0};
    const char *q = p + Num.Neg;
    int n = Leading_Digits(q);
    if (n == 0 || n == 4 || (n > 1 && q[0] == '0') || q[n] != '.')
        return Num;
    const char *d = q + n + 1;
    if (!Six_Digits(d))
        return Num;
    if (Num.Neg && n == 1 && q[0] == '0' && Same(d, "000000"))
        return Num; // a "-" on zero: the steps refuse it
    Num.Whole = n;
    Num.Len = static_cast<int>(d + 6 - p);
    return Num;
}

// The end of the number at p as Quick_Number takes it and the blank after
// it; null when they are not there.
COMMON_PATH const char *Skip_Number(const char *p)
{
    bool Neg = *p == '-';
    const char *q = p + Neg;
    int n = Leading_Digits(q);
    const char *d = q + n + 1;
    if (n == 0 || n == 4 || (n > 1 && q[0] == '0') || q[n] != '.' || !Six_Digits(d) || d[6] != ' ' ||
        (Neg && n == 1 && q[0] == '0' && Same(d, "000000")))
        return nullptr;
    return d + 7;
}

// Matches an echo line as Match_Echo does when the line end is known; false,
// and nothing matched, when not sure.
bool Quick_Echo_Line(ScanRecTyp &S)
{
    if (S.Eol == 0 || S.Len - S.At < QuickRoom)
        return false;
    const char *p = S.Text + S.At;
    if (p[0] != '/' || p[1] != '/' || p[2] != ' ')
        return false;
    p += 3;
    for (int Group = 0; Group < 2; Group++) { // the point and the tangent, "   " after each
        for (int k = 0; k < 3 && p != nullptr; k++)
            p = Skip_Number(p);
        if (p == nullptr || p[0] != ' ' || p[1] != ' ')
            return false;
        p += 2;
    }
    // The frame count, from INT16_MIN to INT16_MAX as Match_Int takes it.
    bool Neg = *p == '-';
    p += Neg;
    uint32_t v = 0;
    int n = 0;
    for (; n < 6 && Is_Digit(p[n]); n++)
        v = v * 10 + static_cast<uint32_t>(p[n] - '0');
    if (n == 0 || n == 6 || (n > 1 && p[0] == '0') || (Neg && v == 0) || v > (Neg ? 32768u : 32767u))
        return false;
    p += n;
    if (S.Eol == 2 ? p[0] != '\r' || p[1] != '\n' : p[0] != '\n')
        return false;
    p += S.Eol;
    S.At = static_cast<size_t>(p - S.Text);
    return true;
}

// The cases of a long file are checked against a form: one case's text with
// each digit of its numbers a class of bytes ('0' to '9', or '1' to '9' for
// a first whole digit that must not be a leading zero), so that the cases
// after it whose numbers have the same widths and signs, nearly all of them,
// are checked in whole words, with nothing parsed.  The frame number is
// part of the fixed text: the form keeps it in ASCII and counts it up.
const int FormRoom = 112; // the longest case (105 bytes) in whole 16-byte words
const int FramePos = sizeof "    #case (" - 1;

#if !defined(TRAGORA_NO_VECTORS) && (defined(__GNUC__) || defined(__clang__)) &&                    \
    (defined(__SSE2__) || (defined(__ARM_NEON) && defined(__aarch64__)))
#define QUICK_VECTORS 1 // 16-byte vectors the machine has, by the compiler's vector extensions
typedef signed char ByteVector __attribute__((vector_size(16)));
typedef unsigned char WrapVector __attribute__((vector_size(16))); // bytes whose sums wrap
#else
#define QUICK_VECTORS 0 // words of 64 bits, byte by byte within them
#endif


// A form; made from a case by Make_Form.  Each byte of the case is fixed
// (that byte), a digit, a first digit, or past the case's end (any byte).
struct CaseFormRecTyp {
    int Len;           // the case's bytes; 0 when there is no form yet
    int Width;         // the digits of the frame number
    int NegZeros;      // the numbers "-0.dddddd", whose decimals must not all be 0
    int NegZero[3];    // where their decimals begin
    int Kind;          // which Run_Form checks cases against the form (Run_Kind)
    alignas(16) unsigned char Expect[FormRoom]; // the case's bytes (in 64-bit words, '0' for a digit)
#if QUICK_VECTORS
    // A byte c fits when (signed char)(c - Base) <= Lim: Base is the lowest
    // byte that fits with its top bit flipped, Lim the count of others that
    // fit less 128.  Whole vectors of fixed bytes are compared with Expect.
    alignas(16) unsigned char Base[FormRoom];
    alignas(16) unsigned char Lim[FormRoom];
    alignas(16) unsigned char Tail[16]; // the last 16 bytes, all fixed ("#break;" and the line end)
#else
    // A byte c fits when t = c ^ Expect is at most 0x7F - Room, t is not 0
    // where Lead is 0x80, or Care is 0 (past the case).
    alignas(8) unsigned char Room[FormRoom];
    alignas(8) unsigned char Care[FormRoom];
    alignas(8) unsigned char Lead[FormRoom];
#endif
};

// The form of the cases now read.  The one record, at a fixed address, so
// that the loop over the cases holds none of its arrays' addresses.
CaseFormRecTyp QuickForm;

#if QUICK_VECTORS
// The classes of the bytes of a number below 1000 as Put_Float writes it,
// from its first byte, as a form holds them: Base and Lim of its digits
// (from '1' for a first whole digit that must not be 0), and Mask 0xFF at
// its digits, 0 at its sign, its point, the 0 of "-0." and what follows
// it, which stay fixed.
struct NumberClassRec {
    unsigned char Base[16] = {}, Lim[16] = {}, Mask[16] = {};
};
struct NumberClassTableRec {
    NumberClassRec Shape[2][3][2]; // by its sign, its whole digits less 1, "-0."
    constexpr NumberClassTableRec()
    {
        for (int Neg = 0; Neg < 2; Neg++)
            for (int Whole = 1; Whole <= 3; Whole++)
                for (int MinusZero = 0; MinusZero < 2; MinusZero++) {
                    NumberClassRec &C = Shape[Neg][Whole - 1][MinusZero];
                    for (int i = Neg; i < Neg + Whole + 7; i++) {
                        bool First = i == Neg, Point = i == Neg + Whole;
                        if (Point || (First && MinusZero))
                            continue; // fixed
                        unsigned char Lowest = First && (Whole > 1 || Neg) ? '1' : '0';
                        C.Base[i] = static_cast<unsigned char>(Lowest ^ 0x80);
                        C.Lim[i] = static_cast<unsigned char>(('9' - Lowest) ^ 0x80);
                        C.Mask[i] = 0xFF;
                    }
                }
    }
};
constexpr NumberClassTableRec NumberClasses;
#else
// Makes the Count bytes from At of the form digits from Lowest ('0', or '1'
// for a first whole digit) to '9'; Expect holds '0' there.
void Set_Digits(CaseFormRecTyp &F, int At, int Count, char Lowest)
{
    for (int i = At; i < At + Count; i++) { // at most 6
        F.Expect[i] = '0';
        F.Room[i] = 0x7F - 9;
        F.Lead[i] = Lowest == '1' ? 0x80 : 0;
    }
}
#endif

#if QUICK_VECTORS
inline ByteVector Load_Vector(const void *p)
{
    ByteVector v;
    memcpy(&v, p, sizeof v);
    return v;
}

// The same from the form's arrays, which are aligned to a vector.
inline ByteVector Load_Form(const unsigned char *p)
{
    return Load_Vector(__builtin_assume_aligned(p, 16));
}

// a - b byte by byte, wrapping as unsigned bytes do: the bytes of a file are
// any bytes, and a signed byte's difference could overflow.
inline ByteVector Wrapping_Sub(ByteVector a, ByteVector b)
{
    return reinterpret_cast<ByteVector>(reinterpret_cast<WrapVector>(a) - reinterpret_cast<WrapVector>(b));
}

// True when every byte of v is 0xFF.
inline bool All_Set(ByteVector v)
{
#if defined(__SSE2__)
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(v)) == 0xFFFF;
#else
    uint64_t a, b;
    memcpy(&a, &v, 8);
    memcpy(&b, reinterpret_cast<const char *>(&v) + 8, 8);
    return (a & b) == ~uint64_t(0);
#endif
}

// Which bytes of the case at p fit the form (0xFF), apart from the decimals
// of its "-0." numbers: Exact whole vectors of fixed bytes, the first of
// them First (it holds the frame number) when Step is taken from it, then
// Mixed vectors of fixed bytes and digits, and the last 16 bytes, fixed, at
// TailAt.
template <int Exact, int Mixed>
COMMON_PATH ByteVector Fitting(const char *p, const CaseFormRecTyp &F, ByteVector First, size_t TailAt,
                               ByteVector Step = ByteVector{})
{
    ByteVector Good =
        (Wrapping_Sub(Load_Vector(p), Step) == First) & (Load_Vector(p + TailAt) == Load_Form(F.Tail));
    for (int i = 1; i < Exact; i++)
        Good &= Load_Vector(p + 16 * i) == Load_Form(F.Expect + 16 * i);
    ByteVector Bad = Wrapping_Sub(Load_Vector(p + 16 * Exact), Load_Form(F.Base + 16 * Exact)) >
                     Load_Form(F.Lim + 16 * Exact);
    for (int i = Exact + 1; i < Exact + Mixed; i++)
        Bad |= Wrapping_Sub(Load_Vector(p + 16 * i), Load_Form(F.Base + 16 * i)) > Load_Form(F.Lim + 16 * i);
    return Good & ~Bad;
}

// True when the decimals of the "-0." numbers of the case at p are not all 0.
inline bool Not_Minus_Zero(const char *p, const CaseFormRecTyp &F)
{
    bool Ok = true;
    for (int k = 0; k < F.NegZeros; k++)
        Ok = Ok && !Same(p + F.NegZero[k], "000000");
    return Ok;
}
#else
inline uint64_t Load_Word(const void *p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

// True when the case at p fits the form, read in Words words of 64 bits.
template <int Words, bool NegZero> COMMON_PATH bool Fits(const char *p, const CaseFormRecTyp &F)
{
    const uint64_t Low7 = 0x7F7F7F7F7F7F7F7Fu;
    uint64_t Bad = 0;
    for (int i = 0; i < 8 * Words; i += 8) {
        uint64_t t = Load_Word(p + i) ^ Load_Word(F.Expect + i);
        uint64_t Low = t & Low7; // with the top bit of each byte apart, no carry leaves a byte
        Bad |= ((Low + Load_Word(F.Room + i)) | t) & Load_Word(F.Care + i);
        Bad |= ~((Low + Low7) | t) & Load_Word(F.Lead + i);
    }
    bool Ok = Bad == 0;
    for (int k = 0; NegZero && k < F.NegZeros; k++)
        Ok = Ok && !Same(p + F.NegZero[k], "000000");
    return Ok;
}
#endif

#if QUICK_VECTORS
// For the frame numbers of 1 to 3 digits, k from 0 to 10 in the last
// digit of the first 16 bytes of a case, 0 elsewhere.
struct FrameStepTableRec {
    alignas(16) unsigned char Step[3][11][16] = {};
    constexpr FrameStepTableRec()
    {
        for (int Width = 1; Width <= 3; Width++)
            for (int k = 0; k <= 10; k++)
                Step[Width - 1][k][FramePos + Width - 1] = static_cast<unsigned char>(k);
    }
};
constexpr FrameStepTableRec FrameSteps;

// Checks up to Most cases from p against QuickForm, each of the next frame,
// the first one's frame number in the form; gives how many fit.  The frame
// number is counted up in the loop.  Ten cases from a frame number ending in
// 0 to one ending in 9 take one test of all ten (when one does not fit, they
// are tried again one by one).
template <int Exact, int Mixed, bool NegZero> int Run_Form(const char *p, int Most)
{
    const CaseFormRecTyp &F = QuickForm;
    const size_t Len = static_cast<size_t>(F.Len), TailAt = Len - 16;
    const int Last = FramePos + F.Width - 1; // the frame number's last digit
    const char *Start = p;
    ByteVector First = Load_Form(F.Expect), One = {}, Carry = {}, Hundred = {};
    One[Last] = 1;
    Carry[Last] = -10; // 9 to 0 (its count has gone one past it), one more in the tens
    Carry[Last - 1] = 1;
    Hundred[Last] = -10; // x99 to x00, one more in the hundreds
    Hundred[Last - 1] = '0' - '9';
    Hundred[Last - 2] = 1;
    int ToCarry = '9' + 1 - F.Expect[Last]; // cases up to the next carry
    int Tens = F.Width > 1 ? F.Expect[Last - 1] : '9';
    for (;;) {
        int Block = ToCarry < Most ? ToCarry : Most;
        bool Fit = false;
        if (!NegZero && Block == 10) {
            // The k-th case's first 16 bytes less FrameSteps[k] are First.
            const unsigned char *Steps = FrameSteps.Step[F.Width - 1][0];
            ByteVector Ok = Fitting<Exact, Mixed>(p, F, First, TailAt);
            const char *q = p;
#pragma GCC unroll 9
            for (int k = 1; k < 10; k++) {
                q += Len;
                Ok &= Fitting<Exact, Mixed>(q, F, First, TailAt, Load_Form(Steps + 16 * k));
            }
            Fit = All_Set(Ok);
            if (Fit) {
                p = q + Len;
                First += Load_Form(Steps + 16 * 10);
            }
        }
        if (!Fit) {
            const char *Stop = p + static_cast<size_t>(Block) * Len;
            while (p != Stop && All_Set(Fitting<Exact, Mixed>(p, F, First, TailAt)) &&
                   (!NegZero || Not_Minus_Zero(p, F))) {
                p += Len;
                First += One;
            }
            if (p != Stop)
                break; // a case that does not fit
        }
        Most -= Block;
        if (Most == 0)
            break;
        if (Tens != '9') {
            First += Carry;
            Tens++;
        } else if (F.Width == 3) {
            First += Hundred;
            Tens = '0';
        } else
            break; // the next frame number has a digit more: another form
        ToCarry = 10;
    }
    return static_cast<int>(static_cast<size_t>(p - Start) / Len);
}
#else
// Carries into the digits before Units, the last digit of a frame number of
// Width digits just counted past '9'; false when all of them were 9.
bool Carry_Frame(unsigned char *Units, int Width)
{
    for (int i = 0; i + 1 < Width; i++) {
        Units[-i] = '0';
        if (++Units[-i - 1] <= '9')
            return true;
    }
    return false;
}

// Checks up to Most cases from p against QuickForm as the vectors' Run_Form
// does, one case at a time, the frame number counted up in the form.
template <int Words, bool NegZero> int Run_Form(const char *p, int Most)
{
    CaseFormRecTyp &F = QuickForm;
    const size_t Len = static_cast<size_t>(F.Len);
    unsigned char *Units = F.Expect + FramePos + F.Width - 1; // the frame number's last digit
    const char *Start = p;
    for (int n = 0; n < Most && Fits<Words, NegZero>(p, F); n++) {
        p += Len;
        if (++*Units > '9' && !Carry_Frame(Units, F.Width))
            break; // the next frame number has a digit more: another form
    }
    return static_cast<int>(static_cast<size_t>(p - Start) / Len);
}
#endif

// Makes the form of the case at p, frame Frame, with the line end of Crlf;
// false when it is not a case of the usual form.
bool Make_Form(const char *p, int Frame, bool Crlf, CaseFormRecTyp &F)
{
    if (!Same(p, "    #case ("))
        return false;
    char Number[8];
    int Width = static_cast<int>(Put_Int(Number, Frame) - Number);
    if (memcmp(p + FramePos, Number, static_cast<size_t>(Width)) != 0)
        return false;
    const char *q = p + FramePos + Width;
    if (Crlf ? !Same(q, ")\r\n        #declare HERMITE_VEC = <") : !Same(q, ")\n        #declare HERMITE_VEC = <"))
        return false;
    q += sizeof ")\n        #declare HERMITE_VEC = <" - 1 + Crlf;
    QuickNumberRec Num[3];
    int At[3];
    for (int k = 0; k < 3; k++) {
        At[k] = static_cast<int>(q - p);
        Num[k] = Quick_Number(q);
        if (Num[k].Len == 0)
            return false;
        q += Num[k].Len;
        if (*q++ != (k < 2 ? ',' : '>'))
            return false;
    }
    if (Crlf ? !Same(q, ";\r\n        #break;\r\n") : !Same(q, ";\n        #break;\n"))
        return false;
    q += sizeof ";\n        #break;\n" - 1 + 2 * Crlf;
    int Len = static_cast<int>(q - p);
    // Every byte fixed as it is, up to the case's end; then the digits.
    memcpy(F.Expect, p, FormRoom);
#if QUICK_VECTORS
    const ByteVector Index = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < FormRoom; i += 16) {
        ByteVector Past = Index + static_cast<signed char>(i) > static_cast<signed char>(Len - 1);
        ByteVector Base = Load_Form(F.Expect + i) ^ static_cast<signed char>(-128);
        ByteVector Lim = Past ^ static_cast<signed char>(-128); // 0 fits a byte, 127 any
        memcpy(F.Base + i, &Base, 16);
        memcpy(F.Lim + i, &Lim, 16);
    }
    memcpy(F.Tail, p + Len - 16, 16);
#else
    for (int i = 0; i < FormRoom; i++) {
        F.Room[i] = 0x7F;
        F.Care[i] = i < Len ? 0x80 : 0;
        F.Lead[i] = 0;
    }
#endif
    F.NegZeros = 0;
    for (int k = 0; k < 3; k++) {
        int d = At[k] + Num[k].Neg; // the first whole digit
        bool MinusZero = Num[k].Neg && Num[k].Whole == 1 && p[d] == '0';
        if (MinusZero)
            F.NegZero[F.NegZeros++] = d + 2; // "-0." fixed, then decimals not all 0
#if QUICK_VECTORS
        // The classes of the number's bytes at once.
        const NumberClassRec &C = NumberClasses.Shape[Num[k].Neg][Num[k].Whole - 1][MinusZero];
        ByteVector Mask = Load_Vector(C.Mask), Base = Load_Vector(F.Base + At[k]),
                   Lim = Load_Vector(F.Lim + At[k]);
        Base = (Base & ~Mask) | (Load_Vector(C.Base) & Mask);
        Lim = (Lim & ~Mask) | (Load_Vector(C.Lim) & Mask);
        memcpy(F.Base + At[k], &Base, 16);
        memcpy(F.Lim + At[k], &Lim, 16);
#else
        if (!MinusZero)
            Set_Digits(F, d, 1, Num[k].Whole > 1 || Num[k].Neg ? '1' : '0');
        Set_Digits(F, d + 1, Num[k].Whole - 1, '0');
        Set_Digits(F, d + Num[k].Whole + 1, 6, '0');
#endif
    }
    F.Len = Len;
    F.Width = Width;
    bool NegZero = F.NegZeros > 0;
#if QUICK_VECTORS
    // The whole vectors before the first number, 2 or 3 (the fixed text
    // before it is 46 to 49 bytes), and the last 16 bytes are compared as
    // they are; the vectors between, 2 to 4 (a case is 91 to 105 bytes),
    // byte by byte.
    int Exact = At[0] / 16, Mixed = (Len - 16 - 16 * Exact + 15) / 16;
    static_assert(FormRoom >= 6 * 16, "two vectors and four");
    if (Exact < 2 || Exact > 3 || Mixed < 5 - Exact || Mixed > 6 - Exact)
        return false; // never so for a case of the usual form
    F.Kind = 4 * (Exact - 2) + 2 * (Mixed - (Exact == 2 ? 3 : 2)) + NegZero;
#else
    static_assert(FormRoom == 14 * 8, "twelve to fourteen words");
    int Words = (Len + 7) / 8; // 12 to 14: a case is 91 to 105 bytes
    F.Kind = 2 * (Words - 12) + NegZero;
#endif
    return true;
}

// Runs the Run_Form of the form's Kind.  A switch rather than a table of
// functions, which a run would pay to relocate as it starts.
int Run_Kind(int Kind, const char *p, int Most)
{
    switch (Kind) {
#if QUICK_VECTORS
    case 0: return Run_Form<2, 3, false>(p, Most);
    case 1: return Run_Form<2, 3, true>(p, Most);
    case 2: return Run_Form<2, 4, false>(p, Most);
    case 3: return Run_Form<2, 4, true>(p, Most);
    case 4: return Run_Form<3, 2, false>(p, Most);
    case 5: return Run_Form<3, 2, true>(p, Most);
    case 6: return Run_Form<3, 3, false>(p, Most);
    default: return Run_Form<3, 3, true>(p, Most);
#else
    case 0: return Run_Form<12, false>(p, Most);
    case 1: return Run_Form<12, true>(p, Most);
    case 2: return Run_Form<13, false>(p, Most);
    case 3: return Run_Form<13, true>(p, Most);
    case 4: return Run_Form<14, false>(p, Most);
    default: return Run_Form<14, true>(p, Most);
#endif
    }
}

// Puts the frame number Frame in the form; false when its width is another.
bool Set_Frame(CaseFormRecTyp &F, int Frame)
{
    char Number[8];
    int Width = static_cast<int>(Put_Int(Number, Frame) - Number);
    if (Width != F.Width)
        return false;
    for (int i = 0; i < Width; i++) // at most three
        F.Expect[FramePos + i] = static_cast<unsigned char>(Number[i]);
    return true;
}

// Matches the cases from case Frame on as Match_Cases does for a file without
// motion lines whose line end is known, as long as it is sure of them; gives
// how many it matched.  F is the form of the cases before (Len 0: none).
int Quick_Cases(ScanRecTyp &S, int Frame, CaseFormRecTyp &F)
{
    const int First = Frame;
    bool Made = false; // F was made from the case at S.At
    while (Frame < MaxPoints && S.Len - S.At >= QuickRoom) {
        const char *p = S.Text + S.At;
        if (F.Len == 0 || !Set_Frame(F, Frame)) {
            if (!Make_Form(p, Frame, S.Eol == 2, F))
                break;
            Made = true;
        }
        size_t Fit = (S.Len - S.At - QuickRoom) / static_cast<size_t>(F.Len) + 1; // cases with room
        int Most = MaxPoints - Frame;
        int n = Run_Kind(F.Kind, p, Fit < static_cast<size_t>(Most) ? static_cast<int>(Fit) : Most);
        if (n == 0) {
            if (Made)
                break; // a form that its own case does not fit: leave it to the steps
            F.Len = 0; // another form, made from this case
            continue;
        }
        Made = false;
        Frame += n;
        S.At += static_cast<size_t>(n) * static_cast<size_t>(F.Len);
    }
    return Frame - First;
}

// Matches a line end at p of the file's kind (CR LF when Crlf) and moves p
// past it; false when there is none.
inline bool Quick_Eol(const char *&p, bool Crlf)
{
    if (Crlf ? p[0] != '\r' || p[1] != '\n' : p[0] != '\n')
        return false;
    p += 1 + Crlf;
    return true;
}

// Matches n numbers at p as Quick_Number takes them, each followed by a
// byte of Ends, and moves p past them; false when not sure.
inline bool Quick_Numbers(const char *&p, int n, const char *Ends)
{
    for (int k = 0; k < n; k++) {
        QuickNumberRec Num = Quick_Number(p);
        if (Num.Len == 0 || p[Num.Len] != Ends[k])
            return false;
        p += Num.Len + 1;
    }
    return true;
}

// Matches case Frame with its motion lines as Match_Cases does when the
// cases declare the motion, the line end known, on the quick road; false,
// and nothing matched, when not sure.  A case is at most 293 bytes.
bool Quick_Motion_Case(ScanRecTyp &S, int Frame)
{
    const size_t MotionRoom = 384; // bytes ahead that it never reads past
    if (S.Eol == 0 || S.Len - S.At < MotionRoom)
        return false;
    bool Crlf = S.Eol == 2;
    const char *p = S.Text + S.At;
    if (!Same(p, "    #case ("))
        return false;
    p += FramePos;
    char Number[8];
    int Width = static_cast<int>(Put_Int(Number, Frame) - Number);
    for (int i = 0; i < Width; i++)
        if (*p++ != Number[i])
            return false;
    if (*p++ != ')' || !Quick_Eol(p, Crlf) || !Same(p, "        #declare HERMITE_VEC = <"))
        return false;
    p += sizeof "        #declare HERMITE_VEC = <" - 1;
    if (!Quick_Numbers(p, 3, ",,>") || *p++ != ';' || !Quick_Eol(p, Crlf))
        return false;
    for (const MotionLineRecTyp &m : MotionLines) {
        if (memcmp(p, m.Start, m.Len) != 0)
            return false;
        p += m.Len;
        bool Numbers = m.Vector ? *p++ == '<' && Quick_Numbers(p, 3, ",,>") && *p++ == ';'
                                : Quick_Numbers(p, 1, ";");
        if (!Numbers || !Quick_Eol(p, Crlf))
            return false;
    }
    if (!Same(p, "        #break;"))
        return false;
    p += sizeof "        #break;" - 1;
    if (!Quick_Eol(p, Crlf))
        return false;
    S.At = static_cast<size_t>(p - S.Text);
    return true;
}

// Matches the cases, frame 0 on, and the closing lines.
void Match_Cases(ScanRecTyp &S)
{
    int Motion = -1; // the cases declare the motion: not known yet, 0 or 1
    CaseFormRecTyp &Form = QuickForm; // none yet
    Form.Len = 0;
    for (int Frame = 0; Going(S) && Ahead(S, "    #case ("); Frame++) {
        S.Bad = Frame == MaxPoints;
        if (!S.Bad && Motion <= 0 && S.Quick) {
            // A case the quick road takes has no motion lines: the steps
            // would decide so at it too.
            int n = Quick_Cases(S, Frame, Form);
            if (n > 0) {
                Motion = 0;
                Frame += n - 1;
                continue;
            }
        }
        if (!S.Bad && Motion != 0 && S.Quick && Quick_Motion_Case(S, Frame)) {
            Motion = 1; // as the steps would decide at the case's first motion line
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
    // The closing lines of a whole file, as the steps would take them.
    static const char Closing[] = "    #else\n        #error \"Invalid Hermite Frame\"\n"
                                  "#end // switch HERMITE_FRAME\n";
    static const char ClosingCrlf[] = "    #else\r\n        #error \"Invalid Hermite Frame\"\r\n"
                                      "#end // switch HERMITE_FRAME\r\n";
    const char *Text = S.Eol == 2 ? ClosingCrlf : Closing;
    size_t Len = S.Eol == 2 ? sizeof ClosingCrlf - 1 : sizeof Closing - 1;
    if (S.Quick && Going(S) && S.Eol != 0 && S.Len - S.At == Len && memcmp(S.Text + S.At, Text, Len) == 0) {
        S.At = S.Len;
        return;
    }
    Match(S, "    #else");
    Match_Eol(S);
    Match(S, "        #error \"Invalid Hermite Frame\"");
    Match_Eol(S);
    Match(S, "#end // switch HERMITE_FRAME");
    Match_Eol(S);
}

// Matches the line that counts the control points as Match_Echo does, on
// the quick road, and gives the count; false, and nothing matched, when not
// sure.
bool Quick_Count_Line(ScanRecTyp &S, long *Count)
{
    if (!S.Quick || !Going(S) || S.Eol == 0 || S.Len - S.At < QuickRoom)
        return false;
    const char *p = S.Text + S.At;
    if (!Same(p, "// Echoing "))
        return false;
    p += sizeof "// Echoing " - 1;
    int n = 0;
    long v = 0;
    for (; n < 4 && Is_Digit(p[n]); n++)
        v = v * 10 + (p[n] - '0');
    if (n == 0 || n == 4 || (n > 1 && p[0] == '0') || v < 1 || v > MaxCtrl)
        return false;
    p += n;
    if (!Same(p, " Control Points"))
        return false;
    p += sizeof " Control Points" - 1;
    if (S.Eol == 2 ? p[0] != '\r' || p[1] != '\n' : p[0] != '\n')
        return false;
    S.At = static_cast<size_t>(p + S.Eol - S.Text);
    *Count = v;
    return true;
}

// Matches the empty line and the switch with no option's line before them,
// as Match_Echo does, on the quick road; false, and nothing matched, when
// they are not there or not sure.
bool Quick_Switch(ScanRecTyp &S)
{
    if (!S.Quick || !Going(S) || S.Eol == 0 || S.Len - S.At < QuickRoom)
        return false;
    const char *p = S.Text + S.At;
    size_t Eol = static_cast<size_t>(S.Eol);
    bool Ends = S.Eol == 2 ? p[0] == '\r' && p[1] == '\n' && p[Eol + 22] == '\r' && p[Eol + 23] == '\n'
                           : p[0] == '\n' && p[Eol + 22] == '\n';
    static_assert(sizeof SwitchLine - 1 == 22, "the switch line's length");
    if (!Ends || !Same(p + Eol, SwitchLine))
        return false;
    S.At += 2 * Eol + 22;
    return true;
}

// Matches the echo of the control points, the empty line and the switch.
void Match_Echo(ScanRecTyp &S)
{
    long Count;
    if (!Quick_Count_Line(S, &Count)) {
        Match(S, "// Echoing ");
        Count = Match_Int(S, 1, MaxCtrl);
        Match(S, " Control Points");
        Match_Eol(S);
    }
    for (long k = 0; k < Count; k++) {
        if (S.Quick && Quick_Echo_Line(S))
            continue;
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
    if (Quick_Switch(S))
        return;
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

namespace {

// Is_Own_Include, with the quick road or by the steps alone.
bool Recognise(const char *Start, size_t Len, bool Quick, size_t MarkedLen)
{
    const size_t HeaderLen = sizeof HeaderLine - 2; // without its line end
    // The line that stands for the header, until it is written, is as long
    // as the header (shorter only when the file ends in it).
    if (MarkedLen == 0 ? Len == 0 : MarkedLen != HeaderLen && (Len > 0 || MarkedLen > HeaderLen))
        return false;
    ScanRecTyp S = {Start, Len, 0, 0, false, false, Quick};
    if (MarkedLen == 0)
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

} // namespace

bool Is_Include(const char *Start, size_t Len) { return Recognise(Start, Len, true, 0); }

bool Is_Include_By_Steps(const char *Start, size_t Len) { return Recognise(Start, Len, false, 0); }

bool Is_Own_Include(const char *Start, size_t Len, size_t MarkedLen)
{
    return Recognise(Start, Len, true, MarkedLen);
}

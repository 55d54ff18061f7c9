// What the include file's writer and its recogniser both use: the one table
// of the include's fixed texts, the decimal digits of a whole number as the
// writer puts them (the recogniser writes a frame number the same way to
// compare it), and the marks that keep a rare path out of line and a common
// one inline.  Private to src/output (and the tests).
#ifndef TRAGORA_INCLUDE_TEXT_H
#define TRAGORA_INCLUDE_TEXT_H

#include <cstdint>
#include <cstring>
#include <string_view>

#include "../core/marks.h"

// Every fixed text of the include file, each spelled once: here, as a
// string literal, so that the writer joins the texts of a line into one
// literal that it copies as constants.  The recogniser reads a file against
// them through IncludeTexts below.  A line end is a text of its own (the
// writer's; the recogniser takes the other too).
#define INC_HEADER_TEXT "// Tragora 1.2 - now using HERMITE_VEC instead of HERMITE_X,Y,Z (adding semicolons!)"
#define INC_COUNT_START_TEXT "// Echoing "
#define INC_COUNT_END_TEXT " Control Points"
#define INC_ECHO_START_TEXT "// "
#define INC_ECHO_BLANK_TEXT " "
#define INC_ECHO_GAP_TEXT "   "
#define INC_MOTION_OPTION_TEXT "// --motion: HERMITE_VEL (per frame), HERMITE_DIR and HERMITE_DIST in every case"
#define INC_EVEN_SPEED_OPTION_TEXT "// --even-speed: the frames of each segment at equal distances along it"
#define INC_ORIENT_OPTION_TEXT "// --orient: HERMITE_DIR, HERMITE_UP, HERMITE_RIGHT and HERMITE_TURN in every case"
#define INC_SWITCH_TEXT "#switch(HERMITE_FRAME)"
#define INC_CASE_START_TEXT "    #case ("
#define INC_CASE_END_TEXT ")"
#define INC_VEC_START_TEXT "        #declare HERMITE_VEC = "
#define INC_VEL_START_TEXT "        #declare HERMITE_VEL = "
#define INC_DIR_START_TEXT "        #declare HERMITE_DIR = "
#define INC_DIST_START_TEXT "        #declare HERMITE_DIST = "
#define INC_UP_START_TEXT "        #declare HERMITE_UP = "
#define INC_RIGHT_START_TEXT "        #declare HERMITE_RIGHT = "
#define INC_TURN_START_TEXT "        #declare HERMITE_TURN = transform { matrix <"
#define INC_VECTOR_START_TEXT "<"
#define INC_SEPARATOR_TEXT ","
#define INC_VECTOR_END_TEXT ">"
#define INC_DECLARE_END_TEXT ";"
#define INC_MATRIX_GAP_TEXT ", "
#define INC_TURN_END_TEXT ", 0,0,0> }"
#define INC_BREAK_TEXT "        #break;"
#define INC_ELSE_TEXT "    #else"
#define INC_ERROR_TEXT "        #error \"Invalid Hermite Frame\""
#define INC_END_TEXT "#end // switch HERMITE_FRAME"
#define INC_FAILED_START_TEXT "#error "
#define INC_FAILED_PREFIX_TEXT "tragora: "
#define INC_QUOTE_TEXT "\""
#define INC_LINE_END_TEXT "\n"
#define INC_CRLF_LINE_END_TEXT "\r\n"

// The texts by name, in the order the file has them.
enum IncludeTextId : unsigned char {
    HeaderText,       // the first line
    CountStart,       // the count of the control points, then CountEnd
    CountEnd,
    EchoStart,        // an echoed control point: three numbers, EchoGap, three
    EchoBlank,        // numbers, EchoGap, its frame count; EchoBlank
    EchoGap,          // between the numbers of a group
    MotionOptionText, // the comment line of each option, after the echo
    EvenSpeedOptionText,
    OrientOptionText,
    SwitchText,       // after an empty line
    CaseStart,        // a frame's case: its number, then CaseEnd
    CaseEnd,
    VecStart,         // each declaration's start, then its value
    VelStart,
    DirStart,
    DistStart,
    UpStart,
    RightStart,
    TurnStart,        // ... with the start of its matrix
    VectorStart,      // a vector: three numbers between these, Separator
    Separator,        // between them
    VectorEnd,
    DeclareEnd,       // after a vector's or a number's declaration
    MatrixGap,        // between the matrix's vectors
    TurnEnd,          // the matrix's last row and its end
    BreakText,        // a case's last line
    ElseText,         // the closing lines
    ErrorText,
    EndText,
    FailedStart,      // the line of a failed run's include after the header,
    FailedPrefix,     // the message in quotes: FailedPrefix and the run's
    Quote,            // failure
    LineEnd,          // as the writer writes it
    CrlfLineEnd,      // the other the recogniser takes
    IncludeTextCnt
};

// The texts one after another, and each one's name and length: lengths
// rather than pointers, which a run would pay to relocate as it starts.
inline constexpr char IncludeTextBytes[] =
    INC_HEADER_TEXT
    INC_COUNT_START_TEXT
    INC_COUNT_END_TEXT
    INC_ECHO_START_TEXT
    INC_ECHO_BLANK_TEXT
    INC_ECHO_GAP_TEXT
    INC_MOTION_OPTION_TEXT
    INC_EVEN_SPEED_OPTION_TEXT
    INC_ORIENT_OPTION_TEXT
    INC_SWITCH_TEXT
    INC_CASE_START_TEXT
    INC_CASE_END_TEXT
    INC_VEC_START_TEXT
    INC_VEL_START_TEXT
    INC_DIR_START_TEXT
    INC_DIST_START_TEXT
    INC_UP_START_TEXT
    INC_RIGHT_START_TEXT
    INC_TURN_START_TEXT
    INC_VECTOR_START_TEXT
    INC_SEPARATOR_TEXT
    INC_VECTOR_END_TEXT
    INC_DECLARE_END_TEXT
    INC_MATRIX_GAP_TEXT
    INC_TURN_END_TEXT
    INC_BREAK_TEXT
    INC_ELSE_TEXT
    INC_ERROR_TEXT
    INC_END_TEXT
    INC_FAILED_START_TEXT
    INC_FAILED_PREFIX_TEXT
    INC_QUOTE_TEXT
    INC_LINE_END_TEXT
    INC_CRLF_LINE_END_TEXT;

struct IncludeTextRecTyp {
    IncludeTextId Id; // its place in the table, checked below
    uint16_t Len;
};

inline constexpr IncludeTextRecTyp IncludeTexts[] = {
    {HeaderText, sizeof INC_HEADER_TEXT - 1},
    {CountStart, sizeof INC_COUNT_START_TEXT - 1},
    {CountEnd, sizeof INC_COUNT_END_TEXT - 1},
    {EchoStart, sizeof INC_ECHO_START_TEXT - 1},
    {EchoBlank, sizeof INC_ECHO_BLANK_TEXT - 1},
    {EchoGap, sizeof INC_ECHO_GAP_TEXT - 1},
    {MotionOptionText, sizeof INC_MOTION_OPTION_TEXT - 1},
    {EvenSpeedOptionText, sizeof INC_EVEN_SPEED_OPTION_TEXT - 1},
    {OrientOptionText, sizeof INC_ORIENT_OPTION_TEXT - 1},
    {SwitchText, sizeof INC_SWITCH_TEXT - 1},
    {CaseStart, sizeof INC_CASE_START_TEXT - 1},
    {CaseEnd, sizeof INC_CASE_END_TEXT - 1},
    {VecStart, sizeof INC_VEC_START_TEXT - 1},
    {VelStart, sizeof INC_VEL_START_TEXT - 1},
    {DirStart, sizeof INC_DIR_START_TEXT - 1},
    {DistStart, sizeof INC_DIST_START_TEXT - 1},
    {UpStart, sizeof INC_UP_START_TEXT - 1},
    {RightStart, sizeof INC_RIGHT_START_TEXT - 1},
    {TurnStart, sizeof INC_TURN_START_TEXT - 1},
    {VectorStart, sizeof INC_VECTOR_START_TEXT - 1},
    {Separator, sizeof INC_SEPARATOR_TEXT - 1},
    {VectorEnd, sizeof INC_VECTOR_END_TEXT - 1},
    {DeclareEnd, sizeof INC_DECLARE_END_TEXT - 1},
    {MatrixGap, sizeof INC_MATRIX_GAP_TEXT - 1},
    {TurnEnd, sizeof INC_TURN_END_TEXT - 1},
    {BreakText, sizeof INC_BREAK_TEXT - 1},
    {ElseText, sizeof INC_ELSE_TEXT - 1},
    {ErrorText, sizeof INC_ERROR_TEXT - 1},
    {EndText, sizeof INC_END_TEXT - 1},
    {FailedStart, sizeof INC_FAILED_START_TEXT - 1},
    {FailedPrefix, sizeof INC_FAILED_PREFIX_TEXT - 1},
    {Quote, sizeof INC_QUOTE_TEXT - 1},
    {LineEnd, sizeof INC_LINE_END_TEXT - 1},
    {CrlfLineEnd, sizeof INC_CRLF_LINE_END_TEXT - 1},
};

// True when every text of the table sits at its name's place.
constexpr bool Texts_In_Place()
{
    int n = 0;
    for (const IncludeTextRecTyp &t : IncludeTexts)
        if (t.Id != n++)
            return false;
    return n == IncludeTextCnt;
}
static_assert(Texts_In_Place(), "IncludeTexts follows IncludeTextId");

// Where each text begins in IncludeTextBytes.
struct TextPlaceTableRecTyp {
    uint16_t At[IncludeTextCnt];
    constexpr TextPlaceTableRecTyp() : At()
    {
        int n = 0;
        for (int i = 0; i < IncludeTextCnt; i++) {
            At[i] = static_cast<uint16_t>(n);
            n += IncludeTexts[i].Len;
        }
    }
};
inline constexpr TextPlaceTableRecTyp TextPlaces;

// The text of Id.
constexpr std::string_view Text_Of(IncludeTextId Id)
{
    return std::string_view(IncludeTextBytes + TextPlaces.At[Id], IncludeTexts[Id].Len);
}

// The one byte of a text of one byte, for the writer.
constexpr char Byte_Of(IncludeTextId Id) { return Text_Of(Id)[0]; }

inline constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324"
                                     "25262728293031323334353637383940414243444546474849"
                                     "50515253545556575859606162636465666768697071727374"
                                     "75767778798081828384858687888990919293949596979899";

// The numbers 0 to 999, four bytes each: three digits with leading zeros and
// the count of digits without them.  A group of three digits is copied from
// here in one four-byte move (the fourth byte is overwritten by what
// follows); a leading group from its first digit that is not a leading zero.
struct DigitTableRecTyp {
    char Text[4 * 1000 + 4];
    constexpr DigitTableRecTyp() : Text()
    {
        for (int i = 0; i < 1000; i++) {
            Text[4 * i] = static_cast<char>('0' + i / 100);
            Text[4 * i + 1] = static_cast<char>('0' + i / 10 % 10);
            Text[4 * i + 2] = static_cast<char>('0' + i % 10);
            Text[4 * i + 3] = static_cast<char>(i >= 100 ? 3 : i >= 10 ? 2 : 1);
        }
    }
};
inline constexpr DigitTableRecTyp DigitTable;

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

// Writes two decimal digits of v < 100.
inline char *Put_Pair(char *p, uint32_t v)
{
    memcpy(p, DigitPairs + 2 * v, 2);
    return p + 2;
}

// Writes v in decimal, exactly Width digits with leading zeros.
inline char *Put_Fixed(char *p, uint32_t v, int Width)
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

// Writes v in decimal without leading zeros, a "-" before a negative one.
inline char *Put_Int(char *p, int v)
{
    if (v < 0) {
        *p++ = '-';
        return Put_Unsigned(p, 0u - static_cast<uint32_t>(v));
    }
    return Put_Unsigned(p, static_cast<uint32_t>(v));
}


#endif

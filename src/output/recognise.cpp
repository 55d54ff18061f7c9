// Recognises an include file this tool could have written: a file's bytes
// read line by line against what the writer produces, up to the first
// difference or the end of the bytes.  Each line is a list of items: fixed
// texts of IncludeTexts, the line end, and numbers in the writer's formats.
// A line's items are made into steps once the file's line end is known, the
// fixed texts between two numbers joined into one run of bytes, and every
// line is read by the same steps.
#include "writer.h"

#include <cstdint>
#include <cstring>

#include "include_text.h"

namespace {

// ---------------------------------------------------------------------------
// The lines, as items

enum ItemKind : unsigned char {
    TextItem,   // a fixed text
    EolItem,    // the line end
    FrameItem,  // the case's frame number as Put_Int writes it
    NumberItem, // a number as Put_Float writes it
    FramesItem, // a control point's frame count, a 16-bit integer
    CountItem,  // the count of control points, 1 to MaxCtrl
};
struct ItemRecTyp {
    ItemKind Kind;
    IncludeTextId Text; // of a TextItem
};

constexpr ItemRecTyp T(IncludeTextId Id) { return {TextItem, Id}; }
constexpr ItemRecTyp Eol = {EolItem, LineEnd};
constexpr ItemRecTyp Num = {NumberItem, LineEnd};

const ItemRecTyp CountLine[] = {T(CountStart), {CountItem, LineEnd}, T(CountEnd), Eol};
const ItemRecTyp EchoLine[] = {T(EchoStart), Num, T(EchoBlank), Num, T(EchoBlank), Num, T(EchoGap),
                            Num,          T(EchoBlank), Num, T(EchoBlank), Num, T(EchoGap),
                            {FramesItem, LineEnd}, Eol};
// A case: its frame number and position, then the lines of the options
// (CaseLines), then the break.
const ItemRecTyp PositionLine[] = {T(CaseStart), {FrameItem, LineEnd}, T(CaseEnd), Eol, T(VecStart),
                                T(VectorStart), Num, T(Separator), Num, T(Separator), Num,
                                T(VectorEnd), T(DeclareEnd), Eol};
const ItemRecTyp BreakLine[] = {T(BreakText), Eol};
const ItemRecTyp ClosingLines[] = {T(ElseText), Eol, T(ErrorText), Eol, T(EndText), Eol};
// The values of the options' lines, after their start.
const ItemRecTyp VectorValue[] = {T(VectorStart), Num, T(Separator), Num, T(Separator), Num,
                               T(VectorEnd), T(DeclareEnd), Eol};
const ItemRecTyp NumberValue[] = {Num, T(DeclareEnd), Eol};
const ItemRecTyp MatrixValue[] = {Num, T(Separator), Num, T(Separator), Num, T(MatrixGap),
                               Num, T(Separator), Num, T(Separator), Num, T(MatrixGap),
                               Num, T(Separator), Num, T(Separator), Num, T(TurnEnd), Eol};

// A list of items.
struct ItemListRecTyp {
    const ItemRecTyp *Items;
    int Cnt;
};
template <size_t N> constexpr ItemListRecTyp List(const ItemRecTyp (&Items)[N])
{
    return {Items, static_cast<int>(N)};
}

// The lines a case may declare after its position, in this order, each
// group's in every case or in none: the motion's (--motion), then the
// orientation's (--orient), whose direction is the motion's when both are
// there.
enum CaseGroup { MotionGroup, OrientGroup };
enum ValueShape { VectorShape, NumberShape, MatrixShape };
struct CaseLineRecTyp {
    IncludeTextId Start;
    ValueShape Shape;
    CaseGroup Group;
    bool AloneOnly; // only when the motion's lines are not there
};
const CaseLineRecTyp CaseLines[] = {
    {VelStart, VectorShape, MotionGroup, false},  {DirStart, VectorShape, MotionGroup, false},
    {DistStart, NumberShape, MotionGroup, false}, {DirStart, VectorShape, OrientGroup, true},
    {UpStart, VectorShape, OrientGroup, false},   {RightStart, VectorShape, OrientGroup, false},
    {TurnStart, MatrixShape, OrientGroup, false},
};

// The items of a line's value.  A switch rather than pointers in the table,
// which a run would pay to relocate as it starts.
ItemListRecTyp Value_Items(ValueShape Shape)
{
    switch (Shape) {
    case VectorShape: return List(VectorValue);
    case NumberShape: return List(NumberValue);
    default: return List(MatrixValue);
    }
}

// ---------------------------------------------------------------------------
// The steps

// The 8 bytes from a number's point on as the usual number has them, the
// decimals as 0s: the point, six decimals and the byte After that follows.
inline uint64_t Tail_Of(char After)
{
    const char Bytes[8] = {'.', '0', '0', '0', '0', '0', '0', After};
    uint64_t w;
    memcpy(&w, Bytes, sizeof w);
    return w;
}

// A line's items as steps: a value (or none), then the fixed texts, line
// ends and frame number up to the next value joined into one run of bytes.
enum StepKind : unsigned char { RunStep, NumberStep, FramesStep, CountStep };
struct StepRecTyp {
    StepKind Kind;
    char First;       // a number's step: the run's first byte, read with it
    uint16_t At, Len; // the run after the value (after First): its bytes in Bytes
    uint64_t Tail;    // a number's step: the bytes from its point on, as Tail_Of
};
const int MaxSteps = 32;  // a case with every option's lines: 25 numbers
const int MaxBytes = 512; // ... and the fixed texts between them
struct StepListRecTyp {
    StepRecTyp Steps[MaxSteps];
    int StepCnt = 0;
    char Bytes[MaxBytes];
    int ByteCnt = 0;
    int FrameAt = 0, FrameWidth = 0; // the frame number's digits in Bytes
};

// Adds the items to the steps, Eol the file's line end and Frame the frame
// number; false when they do not fit.
bool Add_Items(StepListRecTyp &L, ItemListRecTyp Items, IncludeTextId Eol, int Frame = 0)
{
    for (int i = 0; i < Items.Cnt; i++) {
        const ItemRecTyp &Item = Items.Items[i];
        bool Value = Item.Kind >= NumberItem;
        if (Value || L.StepCnt == 0) {
            if (L.StepCnt == MaxSteps)
                return false;
            StepKind Kind = Value ? static_cast<StepKind>(Item.Kind - NumberItem + NumberStep) : RunStep;
            if (Value && L.StepCnt > 0 && L.Steps[L.StepCnt - 1].Kind == NumberStep &&
                L.Steps[L.StepCnt - 1].First == '\0')
                return false; // a number is followed by a fixed byte
            L.Steps[L.StepCnt++] = {Kind, '\0', static_cast<uint16_t>(L.ByteCnt), 0, 0};
        }
        if (Value)
            continue;
        char Number[16];
        std::string_view Text = Text_Of(Item.Kind == EolItem ? Eol : Item.Text);
        if (Item.Kind == FrameItem) {
            Text = std::string_view(Number, static_cast<size_t>(Put_Int(Number, Frame) - Number));
            L.FrameAt = L.ByteCnt;
            L.FrameWidth = static_cast<int>(Text.size());
        }
        if (L.ByteCnt + Text.size() > MaxBytes)
            return false;
        StepRecTyp &Last = L.Steps[L.StepCnt - 1];
        if (Last.Kind == NumberStep && Last.First == '\0' && !Text.empty()) {
            Last.First = Text[0]; // read with the number
            Last.Tail = Tail_Of(Last.First);
            Text.remove_prefix(1);
            Last.At = static_cast<uint16_t>(L.ByteCnt);
        }
        memcpy(L.Bytes + L.ByteCnt, Text.data(), Text.size());
        L.ByteCnt += static_cast<int>(Text.size());
        Last.Len = static_cast<uint16_t>(Last.Len + Text.size());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading the bytes
//
// A step reads on until it meets a byte that no include file can have
// there, and stops the scan at it (FailAt).  A file cut off shows as a stop
// at its end: the bytes read so far are the start of an include, and every
// byte after them could have followed.  So that no step checks where the
// bytes end, the last bytes are read from a copy followed by zeros (a byte
// no include has), from the time fewer than MostRead are left: more than
// any one line or case reads, or a stretch of a failed run's message.

const size_t MostRead = 4096;

struct ScanRecTyp {
    const char *At = nullptr;  // the next byte to read
    const char *End = nullptr; // past the file's last byte (in the copy, once read there)
    const char *FailAt = nullptr; // where the scan stopped; null while it goes on
    IncludeTextId Eol = LineEnd;  // the file's line end, once EolKnown
    bool EolKnown = false;        // the first line end read
    long Count = 0;               // the count of control points, once read
    bool InTail = false;          // reading the copy
    char *Tail = nullptr;         // room for the copy: MostRead bytes, and MostRead zeros
};

// True while the scan goes on.
inline bool Going(const ScanRecTyp &S) { return S.FailAt == nullptr; }

// Reads the last bytes from the copy once fewer than MostRead are left.
inline void Keep_Room(ScanRecTyp &S)
{
    if (S.InTail || static_cast<size_t>(S.End - S.At) >= MostRead)
        return;
    size_t n = static_cast<size_t>(S.End - S.At);
    memcpy(S.Tail, S.At, n);
    memset(S.Tail + n, 0, MostRead);
    S.At = S.Tail;
    S.End = S.Tail + n;
    S.InTail = true;
}

// True when byte c is a decimal digit.
inline bool Is_Digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// Words of 8, 4 and 2 bytes at p.
template <class Word> inline Word Word_At(const char *p)
{
    Word w;
    memcpy(&w, p, sizeof w);
    return w;
}

// True when the n bytes at a and at b are the same: by the C library when
// there are more than 48, else in whole words, the last overlapping the one
// before.
COMMON_PATH bool Same_Bytes(const char *a, const char *b, size_t n)
{
    if (n > 48)
        return memcmp(a, b, n) == 0;
    if (n > 32)
        return ((Word_At<uint64_t>(a) ^ Word_At<uint64_t>(b)) |
                (Word_At<uint64_t>(a + 8) ^ Word_At<uint64_t>(b + 8)) |
                (Word_At<uint64_t>(a + 16) ^ Word_At<uint64_t>(b + 16)) |
                (Word_At<uint64_t>(a + 24) ^ Word_At<uint64_t>(b + 24)) |
                (Word_At<uint64_t>(a + n - 16) ^ Word_At<uint64_t>(b + n - 16)) |
                (Word_At<uint64_t>(a + n - 8) ^ Word_At<uint64_t>(b + n - 8))) == 0;
    if (n >= 8) {
        uint64_t Differ = (Word_At<uint64_t>(a) ^ Word_At<uint64_t>(b)) |
                          (Word_At<uint64_t>(a + n - 8) ^ Word_At<uint64_t>(b + n - 8));
        if (n > 16)
            Differ |= (Word_At<uint64_t>(a + 8) ^ Word_At<uint64_t>(b + 8)) |
                      (Word_At<uint64_t>(a + n - 16) ^ Word_At<uint64_t>(b + n - 16));
        return Differ == 0;
    }
    if (n >= 4)
        return Word_At<uint32_t>(a) == Word_At<uint32_t>(b) &&
               Word_At<uint32_t>(a + n - 4) == Word_At<uint32_t>(b + n - 4);
    if (n >= 2)
        return Word_At<uint16_t>(a) == Word_At<uint16_t>(b) &&
               Word_At<uint16_t>(a + n - 2) == Word_At<uint16_t>(b + n - 2);
    return n == 0 || *a == *b;
}

// The first of the n bytes at p that differs from Text's; null when none.
COMMON_PATH const char *Difference(const char *p, const char *Text, size_t n)
{
    if (Same_Bytes(p, Text, n))
        return nullptr;
    while (*p == *Text) {
        p++;
        Text++;
    }
    return p;
}

// Matches the n bytes of Text at p; gives the byte after them.
COMMON_PATH const char *Match_Bytes(const char *p, const char *Text, size_t n, const char *&FailAt)
{
    FailAt = Difference(p, Text, n);
    return p + n;
}

// The top bit of each of the 8 bytes at p that is not a decimal digit.
inline uint64_t Not_Digits(const char *p)
{
    uint64_t t = Word_At<uint64_t>(p) ^ 0x3030303030303030u; // a digit becomes 0 to 9, any other byte more
    return (((t & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | t) & 0x8080808080808080u;
}

// The top bits of the first six bytes of a word, in memory's order.
inline uint64_t Six_Tops()
{
    static const unsigned char Top[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0, 0};
    uint64_t Six;
    memcpy(&Six, Top, 8);
    return Six;
}

// The top bits of a number's six decimals in the 8 bytes from its point,
// and all the bits of the point and of the byte after the decimals.
inline uint64_t Decimal_Tops()
{
    static const unsigned char Top[8] = {0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0};
    uint64_t w;
    memcpy(&w, Top, 8);
    return w;
}
inline uint64_t Point_And_After()
{
    static const unsigned char Fixed[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0xFF};
    uint64_t w;
    memcpy(&w, Fixed, 8);
    return w;
}

// The first of the 6 bytes at p (of 8 that may be read) that is not a
// decimal digit; null when all are.
COMMON_PATH const char *Not_Six_Digits(const char *p)
{
    if ((Not_Digits(p) & Six_Tops()) == 0)
        return nullptr;
    while (Is_Digit(*p))
        p++;
    return p;
}

// The first of the 6 bytes at p that is not a decimal digit, or Else when
// all are.
const char *Not_Six_Digits_Or(const char *p, const char *Else)
{
    const char *Differs = Not_Six_Digits(p);
    return Differs != nullptr ? Differs : Else;
}

// Matches the digits of a whole number at p: 1 to Most of them, no leading
// zero.  Gives the byte after them, their count in n.
COMMON_PATH const char *Match_Whole(const char *p, int Most, int &n, const char *&FailAt)
{
    n = 0;
    while (n <= Most && Is_Digit(p[n]))
        n++;
    FailAt = n == 0 ? p : n > Most ? p + Most : n > 1 && *p == '0' ? p + 1 : nullptr;
    return p + n;
}

// Matches a number as Put_Float writes it at p, and the byte After that
// follows it: a sign only on a number that is not zero, 1 to MaxWholeDigits
// whole digits with no leading zero, the point and six decimals.  Gives the
// byte after them.
COMMON_PATH const char *Match_Number(const char *p, char After, uint64_t Tail, const char *&FailAt)
{
    const char *Whole = p + (*p == '-');
    if (!Is_Digit(*Whole)) {
        FailAt = Whole;
        return Whole;
    }
    const char *q = Whole + 1;
    if (*Whole != '0' && Is_Digit(*q)) // a lone 0, or the first of a few
        for (q++; Is_Digit(*q) && q - Whole <= MaxWholeDigits;)
            q++;
    // The point, the decimals and After at once, against Tail (which is
    // Tail_Of(After)); where they differ, the byte that does.
    uint64_t t = Word_At<uint64_t>(q) ^ Tail;
    if (q - Whole <= MaxWholeDigits && (((((t & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | t) &
                                         Decimal_Tops()) |
                                        (t & Point_And_After())) == 0)
        FailAt = nullptr;
    else
        FailAt = q - Whole > MaxWholeDigits ? Whole + MaxWholeDigits
                 : *q != '.'                ? q
                 : q[7] != After            ? Not_Six_Digits_Or(q + 1, q + 7)
                                            : Not_Six_Digits(q + 1);
    if (FailAt == nullptr && *p == '-' && q - Whole == 1 && *Whole == '0' &&
        (t & (Decimal_Tops() >> 7) * 0xFF) == 0) // the decimals, all 0
        FailAt = q + 6; // a sign on zero: its last decimal could have been another
    return q + 8;
}

// The digits of the largest magnitude from Min to Max.
int Digits_Of(long Min, long Max)
{
    unsigned long Most = static_cast<unsigned long>(-Min > Max ? -Min : Max);
    int n = 1;
    for (; Most >= 10; Most /= 10)
        n++;
    return n;
}

// Matches a whole number from Min to Max as Put_Int writes it at p (no "-"
// on 0, no leading zero), its value in Value.  Gives the byte after it.
COMMON_PATH const char *Match_Int(const char *p, long Min, long Max, long &Value, const char *&FailAt)
{
    bool Neg = *p == '-';
    const char *First = p + Neg;
    int n;
    p = Match_Whole(First, Digits_Of(Min, Max), n, FailAt);
    Value = 0;
    for (int i = 0; i < n; i++)
        Value = Value * 10 + (First[i] - '0');
    Value = Neg ? -Value : Value;
    if (FailAt == nullptr && ((Neg && Value == 0) || Value < Min || Value > Max))
        FailAt = p; // what follows could not make it right
    return p;
}

static_assert(MaxBytes + MaxSteps * (MaxNumber + 1) < MostRead, "room for any case");

// Matches the steps of L at p, the count of control points into Count;
// gives the byte after them.  The scan's pointers are local copies
// meanwhile, which the bytes read cannot alias: they stay in registers.
COMMON_PATH const char *Run_Steps(const char *p, const StepListRecTyp &L, long &Count, const char *&FailAt)
{
    long Value;
    FailAt = nullptr;
    for (const StepRecTyp *s = L.Steps, *Last = s + L.StepCnt; s < Last; s++) {
        if (s->Kind == NumberStep) // the usual one
            p = Match_Number(p, s->First, s->Tail, FailAt);
        else if (s->Kind == FramesStep)
            p = Match_Int(p, INT16_MIN, INT16_MAX, Value, FailAt);
        else if (s->Kind == CountStep)
            p = Match_Int(p, 1, MaxCtrl, Count, FailAt);
        if (FailAt == nullptr && s->Len != 0)
            p = Match_Bytes(p, L.Bytes + s->At, s->Len, FailAt);
        if (FailAt != nullptr)
            break;
    }
    return p;
}

// Matches the steps of a case at p as Run_Steps does: a case's steps are
// its first run of bytes, then numbers, each with the run after it, and
// none of the other kinds, which need no test.
COMMON_PATH const char *Run_Case_Steps(const char *p, const StepListRecTyp &L, const char *&FailAt)
{
    const StepRecTyp *s = L.Steps, *Last = s + L.StepCnt;
    p = Match_Bytes(p, L.Bytes + s->At, s->Len, FailAt);
    for (s++; FailAt == nullptr && s < Last; s++) {
        p = Match_Number(p, s->First, s->Tail, FailAt);
        if (FailAt == nullptr && s->Len != 0)
            p = Match_Bytes(p, L.Bytes + s->At, s->Len, FailAt);
    }
    return p;
}

// Matches the steps of L.
void Match_Steps(ScanRecTyp &S, const StepListRecTyp &L)
{
    const char *FailAt;
    S.At = Run_Steps(S.At, L, S.Count, FailAt);
    S.FailAt = FailAt;
}

// Matches the items of one line or a few.
void Match_Items(ScanRecTyp &S, ItemListRecTyp Items)
{
    StepListRecTyp L;
    if (!Add_Items(L, Items, S.Eol))
        S.FailAt = S.At;
    if (Going(S))
        Match_Steps(S, L);
}

// True when the bytes ahead agree with the text Id as far as both go: the
// line that may begin there.
bool Ahead(const ScanRecTyp &S, IncludeTextId Id)
{
    const char *Differs = Difference(S.At, Text_Of(Id).data(), Text_Of(Id).size());
    return Going(S) && (Differs == nullptr || Differs >= S.End);
}

// Matches the text Id when the bytes ahead agree with it (as Ahead), and
// gives whether they did; nothing is matched when they do not.
bool Take(ScanRecTyp &S, IncludeTextId Id)
{
    if (!Ahead(S, Id))
        return false;
    S.At = Match_Bytes(S.At, Text_Of(Id).data(), Text_Of(Id).size(), S.FailAt); // stops at a cut
    return true;
}

// Matches a line end, the first one the file's: it decides for all.
void Match_Eol(ScanRecTyp &S)
{
    if (!S.EolKnown && *S.At == Byte_Of(CrlfLineEnd))
        S.Eol = CrlfLineEnd;
    S.EolKnown = true;
    const ItemRecTyp Line[] = {Eol};
    Match_Items(S, List(Line));
}

// ---------------------------------------------------------------------------
// The file

// Matches the rest of the failed run's line: the message as
// Write_Pov_String writes it, its closing quote and the line end.
void Match_Message(ScanRecTyp &S)
{
    const char QuoteByte = Byte_Of(Quote);
    const char *p = S.At;
    for (size_t n = 0;; n++) {
        if (n % 1024 == 0) { // at most 2048 bytes read between
            S.At = p;
            Keep_Room(S);
            p = S.At;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == QuoteByte)
            break;
        bool Escape = c == '\\';
        if (c < 0x20 || c == 0x7F || n == 4 * MaxFail ||
            (Escape && p[1] != '\\' && p[1] != QuoteByte)) { // only the two escapes written
            S.FailAt = p + Escape;
            return;
        }
        p += 1 + Escape;
    }
    S.At = p + 1;
    Match_Eol(S);
}

// Matches the echo of the control points, the options' lines, the empty
// line and the switch.
void Match_Echo(ScanRecTyp &S)
{
    Match_Items(S, List(CountLine));
    StepListRecTyp Echo;
    if (!Add_Items(Echo, List(EchoLine), S.Eol))
        S.FailAt = S.At;
    for (long k = 0; k < S.Count && Going(S); k++) {
        Keep_Room(S);
        Match_Steps(S, Echo);
    }
    Keep_Room(S);
    // The options' comment lines, each there or not, in this order.
    for (IncludeTextId Line : {MotionOptionText, EvenSpeedOptionText, OrientOptionText})
        if (Take(S, Line))
            Match_Eol(S);
    const ItemRecTyp Switch[] = {Eol, T(SwitchText), Eol};
    Match_Items(S, List(Switch));
}

// The lines of CaseLines that the cases of a file declare: the first case
// decides, by the lines it has.
struct CaseLayoutRecTyp {
    const CaseLineRecTyp *Lines[sizeof CaseLines / sizeof CaseLines[0]];
    int LineCnt = 0;
};

// Matches the lines of the first case, and notes in Layout those of
// CaseLines it has: a group of them is there when the bytes ahead agree
// with its first line.
void Match_First_Case(ScanRecTyp &S, CaseLayoutRecTyp &Layout)
{
    Match_Items(S, List(PositionLine));
    bool Has[2] = {false, false}, Known[2] = {false, false};
    for (const CaseLineRecTyp &Line : CaseLines) {
        if (!Going(S) || (Line.AloneOnly && Has[MotionGroup]))
            continue;
        if (!Known[Line.Group]) {
            Has[Line.Group] = Ahead(S, Line.Start);
            Known[Line.Group] = true;
        }
        if (!Has[Line.Group])
            continue;
        const ItemRecTyp Start[] = {T(Line.Start)};
        Match_Items(S, List(Start));
        Match_Items(S, Value_Items(Line.Shape));
        Layout.Lines[Layout.LineCnt++] = &Line;
    }
    Match_Items(S, List(BreakLine));
}

// Makes Case the steps of the case of frame Frame with the lines of Layout.
void Make_Case(ScanRecTyp &S, const CaseLayoutRecTyp &Layout, int Frame, StepListRecTyp &Case)
{
    Case = StepListRecTyp();
    bool Made = Add_Items(Case, List(PositionLine), S.Eol, Frame);
    for (int i = 0; i < Layout.LineCnt; i++) {
        const CaseLineRecTyp &Line = *Layout.Lines[i];
        const ItemRecTyp Start[] = {T(Line.Start)};
        Made = Made && Add_Items(Case, List(Start), S.Eol) && Add_Items(Case, Value_Items(Line.Shape), S.Eol);
    }
    Made = Made && Add_Items(Case, List(BreakLine), S.Eol);
    // The shape Run_Case_Steps takes: a run of bytes, then numbers.
    for (int i = 0; i < Case.StepCnt; i++)
        Made = Made && Case.Steps[i].Kind == (i == 0 ? RunStep : NumberStep);
    if (!Made)
        S.FailAt = S.At;
}

// Counts the frame number in Case's bytes up by one; false when it gains a
// digit, and Case must be made anew.
bool Count_Up(StepListRecTyp &Case)
{
    char *First = Case.Bytes + Case.FrameAt;
    char *d = First + Case.FrameWidth - 1;
    for (; *d == '9'; d--) {
        *d = '0';
        if (d == First)
            return false;
    }
    ++*d;
    return true;
}

// True when the scan, begun at Start, stopped where the bytes differ from
// the text that begins every case: there is no case there (the closing
// lines begin there instead).
bool No_Case(const ScanRecTyp &S, const char *Start)
{
    return !Going(S) && S.FailAt >= Start && S.FailAt < Start + Text_Of(CaseStart).size() &&
           S.FailAt < S.End;
}

// Matches the cases from frame Frame on with the steps of Case, counting
// its frame number up, while there is room and frames to go; gives the
// frame after the last it matched.  Ended is set when a case does not
// begin there (the closing lines do), and nothing of it is matched.
int Match_Case_Run(ScanRecTyp &S, const CaseLayoutRecTyp &Layout, StepListRecTyp &Case, int Frame, bool &Ended)
{
    const char *p = S.At, *FailAt = nullptr;
    const char *Room = S.InTail ? S.End : S.End - MostRead; // the last case may begin there
    for (; Frame < MaxPoints && p <= Room; Frame++) {
        const char *Start = p;
        p = Run_Case_Steps(p, Case, FailAt);
        if (FailAt != nullptr) {
            S.At = p;
            S.FailAt = FailAt;
            Ended = No_Case(S, Start);
            if (Ended) {
                S.At = Start;
                S.FailAt = nullptr;
            }
            return Frame;
        }
        if (!Count_Up(Case)) {
            S.At = p;
            Make_Case(S, Layout, Frame + 1, Case);
            if (!Going(S))
                return Frame;
        }
    }
    S.At = p;
    return Frame;
}

// The first byte at which a case and the closing lines differ.
size_t Case_Apart()
{
    size_t i = 0;
    while (Text_Of(CaseStart)[i] == Text_Of(ElseText)[i])
        i++;
    return i;
}

// Matches the cases, frame 0 on, and the closing lines.
void Match_Cases(ScanRecTyp &S)
{
    CaseLayoutRecTyp Layout;
    StepListRecTyp Case;
    Keep_Room(S);
    const char *Start = S.At;
    Match_First_Case(S, Layout);
    bool Ended = No_Case(S, Start);
    if (Ended) {
        S.At = Start;
        S.FailAt = nullptr;
    } else if (Going(S))
        Make_Case(S, Layout, 1, Case);
    for (int Frame = 1; !Ended && Going(S);) {
        Keep_Room(S);
        if (Frame >= MaxPoints) {
            if (Ahead(S, CaseStart)) // a case more than a path has, told where it parts
                S.FailAt = S.At + Case_Apart(); // from the closing lines
            break;
        }
        Frame = Match_Case_Run(S, Layout, Case, Frame, Ended);
    }
    Match_Items(S, List(ClosingLines));
}

// True when the Len bytes at Start agree with the n of Text as far as both
// go.
bool Begins_With(const char *Start, size_t Len, const char *Text, size_t n)
{
    return memcmp(Start, Text, Len < n ? Len : n) == 0;
}

} // namespace

namespace {

// Is_Own_Include: the header, or with MarkedLen not 0 a line of that length
// that stands for it, the file being written in place (Start then begins at
// that line's end).  Such a line is as long as the header, shorter only when
// the file ends in it.
bool Recognise(const char *Start, size_t Len, size_t MarkedLen)
{
    const size_t HeaderLen = Text_Of(HeaderText).size();
    if (MarkedLen != 0 && Len == 0)
        return MarkedLen <= HeaderLen;
    // A file that does not begin as one is told at once, before its last
    // bytes are copied.
    if (MarkedLen == 0 ? Len == 0 || !Begins_With(Start, Len, Text_Of(HeaderText).data(), HeaderLen)
                       : MarkedLen != HeaderLen)
        return false;
    char Tail[2 * MostRead];
    ScanRecTyp S;
    S.At = Start;
    S.End = Start + Len;
    S.Tail = Tail;
    Keep_Room(S);
    if (MarkedLen == 0) {
        const ItemRecTyp Header[] = {T(HeaderText)};
        Match_Items(S, List(Header));
    }
    Match_Eol(S);
    if (Take(S, FailedStart)) {
        const ItemRecTyp Prefix[] = {T(Quote), T(FailedPrefix)};
        Match_Items(S, List(Prefix));
        if (Going(S))
            Match_Message(S);
    } else {
        Match_Echo(S);
        Match_Cases(S);
    }
    // A stop at the end of the bytes is a file cut off there.
    return Going(S) ? S.At == S.End : S.FailAt >= S.End;
}

} // namespace

bool Is_Include(const char *Start, size_t Len) { return Recognise(Start, Len, 0); }

bool Is_Own_Include(const char *Start, size_t Len, size_t MarkedLen)
{
    return Recognise(Start, Len, MarkedLen);
}

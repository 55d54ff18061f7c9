// Cubic Hermite interpolation between consecutive control points, sampled at
// equal steps of the curve parameter t.
//
// Every formula is evaluated left to right in 80-bit extended precision and
// rounded to a float where it is stored.  The positions written to the
// include file depend on this to the last digit, and so does the number of
// positions per segment: t grows by repeated float addition and is compared
// with the double 0.999999, and a segment whose t falls just short of that
// threshold yields one position more.
//
// The formulas are written once, for an arithmetic type Ext: the machine's
// long double where it is the x87 format and stores to float really round,
// and the software SoftExt everywhere else.  The build turns off
// floating-point contraction so that the compiler cannot fuse or reorder
// these operations.
#include "hermite.h"

#include <cfloat>
#include <limits>
#include <new>
#include <optional>

#include "../core/records.h"
#include "motion.h"
#include "orient.h"
#include "softext.h"

int16_t KeyFrame[MaxCtrl];

namespace {

// A segment is done when t is no longer below this (on the last segment,
// below Delta plus this): the double nearest 0.999999, which lets a t that
// float steps bring to just under 1 end the segment.  Held as a float it
// would be a different number, and a segment of 190 frames would get 190
// positions instead of 191.
const double EndOfSegment = 0.999999;

// A point widened exactly to the arithmetic Ext, as each formula widens its
// float operands; a segment's points are widened once for all its frames.
template <class Ext> struct ExtPointRec {
    Ext x, y, z;
    explicit ExtPointRec(const EndPointRecTyp &p) : x(p.x), y(p.y), z(p.z) {}
};

// One coordinate of the curve: the four Hermite weights applied in turn.
template <class Ext>
COMMON_PATH float Blend(const Ext &P1, const Ext &P2, const Ext &T1, const Ext &T2, const Ext &C1,
            const Ext &C2, const Ext &C3, const Ext &C4)
{
    return static_cast<float>(P1 * C1 + P2 * C2 + T1 * C3 + T2 * C4);
}

// The Hermite weights of curve parameter t in the arithmetic Ext.
template <class Ext> HermiteWeightsRecTyp Weights_By_Operations(float t)
{
    float t2 = static_cast<float>(Ext(t) * t);
    float t3 = static_cast<float>(Ext(t2) * t);
    float C1 = static_cast<float>(Ext(2) * t3 - Ext(3) * t2 + Ext(1));
    float C2 = static_cast<float>(Ext(-2) * t3 + Ext(3) * t2);
    float C3 = static_cast<float>(Ext(t3) - Ext(2) * t2 + t);
    float C4 = static_cast<float>(Ext(t3) - t2);
    return HermiteWeightsRecTyp{C1, C2, C3, C4};
}

template <class Ext> HermiteWeightsRecTyp Weights_At(float t) { return Weights_By_Operations<Ext>(t); }

#if defined(SOFTEXT_WIDE_BLEND)
// The same weights in the software arithmetic with the blend's integer sums:
// each weight is a sum of products of floats (a small integer times t, t2 or
// t3), and a sum padded with products +0 * +0 is the same sum when its own
// products are not zero (x + 0 is x, and a sum that cancels is +0 either
// way).  A t, t2 or t3 of zero takes the operations.
template <> HermiteWeightsRecTyp Weights_At<SoftExt>(float t)
{
    SoftFloat T(t);
    float t2 = Product_To_Float(T, T);
    SoftFloat T2(t2);
    float t3 = Product_To_Float(T2, T);
    SoftFloat T3(t3);
    if (SELDOM(T.Sig == 0 || T2.Sig == 0 || T3.Sig == 0))
        return Weights_By_Operations<SoftExt>(t);
    const SoftFloat Zero(0.0f), One(1.0f), Two(2.0f), Three(3.0f), MinusOne(-1.0f),
        MinusTwo(-2.0f), MinusThree(-3.0f);
    return HermiteWeightsRecTyp{Blend_Nonzero(Two, T3, MinusThree, T2, One, One, Zero, Zero),
                             Blend_Nonzero(MinusTwo, T3, Three, T2, Zero, Zero, Zero, Zero),
                             Blend_Nonzero(T3, One, MinusTwo, T2, T, One, Zero, Zero),
                             Blend_Nonzero(T3, One, T2, MinusOne, Zero, Zero, Zero, Zero)};
}
#endif

// The position with weights W on the segment from VP1 to VP2 with tangents
// VtempPnt1 and VtempPnt2, in the arithmetic Ext.
template <class Ext>
COMMON_PATH EndPointRecTyp Position_At(const HermiteWeightsRecTyp &W, const ExtPointRec<Ext> &VP1,
                           const ExtPointRec<Ext> &VP2, const ExtPointRec<Ext> &VtempPnt1,
                           const ExtPointRec<Ext> &VtempPnt2)
{
    Ext C1(W.C1), C2(W.C2), C3(W.C3), C4(W.C4);
    return EndPointRecTyp(Blend<Ext>(VP1.x, VP2.x, VtempPnt1.x, VtempPnt2.x, C1, C2, C3, C4),
                          Blend<Ext>(VP1.y, VP2.y, VtempPnt1.y, VtempPnt2.y, C1, C2, C3, C4),
                          Blend<Ext>(VP1.z, VP2.z, VtempPnt1.z, VtempPnt2.z, C1, C2, C3, C4));
}

// In the software arithmetic a segment's points are kept as integers and
// powers of two for the blend of softext.h, which gives the bits of the
// operations above with integer sums (on aarch64 in a third of their
// instructions).
template <> struct ExtPointRec<SoftExt> {
    SoftFloat x, y, z;
    explicit ExtPointRec(const EndPointRecTyp &p) : x(p.x), y(p.y), z(p.z) {}
};

template <>
COMMON_PATH EndPointRecTyp Position_At<SoftExt>(const HermiteWeightsRecTyp &W,
                                                   const ExtPointRec<SoftExt> &VP1,
                                                   const ExtPointRec<SoftExt> &VP2,
                                                   const ExtPointRec<SoftExt> &VtempPnt1,
                                                   const ExtPointRec<SoftExt> &VtempPnt2)
{
    SoftFloat C1(W.C1), C2(W.C2), C3(W.C3), C4(W.C4);
    return EndPointRecTyp(Blend(VP1.x, C1, VP2.x, C2, VtempPnt1.x, C3, VtempPnt2.x, C4),
                          Blend(VP1.y, C1, VP2.y, C2, VtempPnt1.y, C3, VtempPnt2.y, C4),
                          Blend(VP1.z, C1, VP2.z, C2, VtempPnt1.z, C3, VtempPnt2.z, C4));
}

// The weights of the frames of every divisor met so far.  t at frame k of a
// segment depends on the divisor alone (the same Delta added k times), so
// segments with equal divisors share them, whatever came between: a path of
// alternating frame counts computes each count's weights once.  A path has
// at most MaxCtrl - 1 divisors, and as many weights as positions; one table
// per arithmetic, so that comparing the two compares their weights too.
template <class Ext> struct WeightMemo {
    struct DivisorRecTyp {
        int Divisor;
        int Start; // its frame 0 in Weights
        int Count; // frames 0 .. Count-1 held
        long Steps[2]; // positions of a middle [0] and a last [1] segment past the table; 0: unknown
    };
    DivisorRecTyp Divisors[MaxCtrl];
    int DivisorCnt;
    int Used; // entries of Weights taken
    HermiteWeightsRecTyp Weights[MaxPoints];
    // With --motion, the velocity's weights of the same frames: made with
    // the others, as every frame of such a path asks for both.
    motion::WeightsRecTyp Velocity[MaxPoints];
};

// The table's entry for divisor, made when new: a path of at most MaxCtrl
// points has fewer segments than the table has entries.
template <class Ext>
typename WeightMemo<Ext>::DivisorRecTyp *Memo_Divisor(WeightMemo<Ext> &Memo, int divisor)
{
    for (int i = 0; i < Memo.DivisorCnt; i++)
        if (Memo.Divisors[i].Divisor == divisor)
            return &Memo.Divisors[i];
    typename WeightMemo<Ext>::DivisorRecTyp &d = Memo.Divisors[Memo.DivisorCnt++];
    d = {divisor, Memo.Used, 0, {0, 0}};
    return &d;
}

// The weights of frame k of a segment whose divisor has the entry d, at
// parameter t.  A divisor's frames are kept one after the other, so only the
// latest divisor's can grow (the last segment may take a frame more than a
// middle one with the same divisor).  With Vel (a path with --motion, every
// frame of which asks for it) *Vel is set to the velocity's weights at t
// where they are kept, else to null.
template <class Ext>
HermiteWeightsRecTyp Memo_Weights(WeightMemo<Ext> &Memo, typename WeightMemo<Ext>::DivisorRecTyp *d,
                               long k, float t, const motion::WeightsRecTyp **Vel)
{
    if (k < d->Count) {
        if (Vel)
            *Vel = &Memo.Velocity[d->Start + k];
        return Memo.Weights[d->Start + k];
    }
    HermiteWeightsRecTyp C = Weights_At<Ext>(t);
    if (Vel)
        *Vel = nullptr;
    if (k == d->Count && d->Start + d->Count == Memo.Used && Memo.Used < MaxPoints) {
        if (Vel) {
            Memo.Velocity[Memo.Used] = motion::Velocity_Weights<Ext>(t);
            *Vel = &Memo.Velocity[Memo.Used];
        }
        Memo.Weights[Memo.Used++] = C;
        d->Count++;
    }
    return C;
}

// Steps t on by Delta, rounded to float, and tells whether the segment is
// done: the last one when t reaches Delta + EndOfSegment, any other when it
// reaches EndOfSegment, the sums and tests in the arithmetic Ext.
template <class Ext> COMMON_PATH bool Step_Done(float &t, float Delta, bool Last)
{
    t = static_cast<float>(Ext(Delta) + t);
    if (Last)
        return !(Ext(t) < Ext(Delta) + Ext(EndOfSegment));
    return !(Ext(t) < Ext(EndOfSegment));
}

// The positions a segment of divisor d with step Delta yields past the table,
// where only their count matters: t stepped as the path's loop steps it,
// once for each divisor and end, so that a refused path of many long
// segments is counted in milliseconds.
template <class Ext>
long Steps_Past_Table(typename WeightMemo<Ext>::DivisorRecTyp &d, float Delta, bool Last)
{
    long &Steps = d.Steps[Last];
    if (Steps > 0)
        return Steps;
    float t = 0;
    bool Done;
    do {
        Steps++;
        Done = Step_Done<Ext>(t, Delta, Last);
    } while (!Done);
    return Steps;
}

// The arc-length tables of one segment, one per arithmetic.
// They are built by the first path that needs them, in storage of their
// own: built at start-up they cost a path without the motion options a
// twentieth of its run.
template <class Ext> struct SegmentStoreRec {
    alignas(motion::SegmentRec<Ext>) unsigned char Bytes[sizeof(motion::SegmentRec<Ext>)];
    bool Made;
};

// What the path stage keeps from one path to the next: the weight memos
// (emptied at each path's start), the arc-length tables (built once), and
// the arithmetic of the last path.
struct PathStateRecTyp {
    WeightMemo<long double> NativeMemo;
    WeightMemo<SoftExt> SoftMemo;
    SegmentStoreRec<long double> NativeStore;
    SegmentStoreRec<SoftExt> SoftStore;
    bool Used_Native; // the arithmetic of the last path, for Native_Ext_Used
    bool FrameMotion; // each frame's motion is needed: --motion or --orient
};
PathStateRecTyp Ps;

WeightMemo<long double> &Weight_Memo(long double) { return Ps.NativeMemo; }
WeightMemo<SoftExt> &Weight_Memo(const SoftExt &) { return Ps.SoftMemo; }

template <class Ext> motion::SegmentRec<Ext> &Made_Table(SegmentStoreRec<Ext> &Store)
{
    if (!Store.Made) {
        new (Store.Bytes) motion::SegmentRec<Ext>;
        Store.Made = true;
    }
    return *std::launder(reinterpret_cast<motion::SegmentRec<Ext> *>(Store.Bytes));
}

motion::SegmentRec<long double> &Segment_Table(long double) { return Made_Table(Ps.NativeStore); }
motion::SegmentRec<SoftExt> &Segment_Table(const SoftExt &) { return Made_Table(Ps.SoftStore); }

// Records that the segment from control point Current, the last one when
// Last, has no step: a count of 0 before a point at another position (a
// corner needs the position repeated), or a count too small for any segment.
void Count_Failure(int Current, bool Last)
{
    int16_t Frames = CPoints[Current].Frames;
    if (Frames == 0 && !Last && CtrlCnt > 1)
        Set_Failure("Generating Path: line %ld: control point %d has frame count 0; a count of 0 "
                    "makes a corner only where the next point repeats the position",
                    CtrlLine[Current], Current + 1);
    else
        Set_Failure("Generating Path: line %ld: control point %d has frame count %d; %s needs at "
                    "least %d",
                    CtrlLine[Current], Current + 1, Frames, Last ? "the last segment" : "a segment",
                    Last ? 2 : 1);
}

// Records that the motion between control points Current and Next overflows.
void Motion_Overflow(int Current, int Next)
{
    Set_Failure("Generating Path: line %ld: the motion between control points %d and %d (its "
                "speed or distance) is beyond the range of a float",
                CtrlLine[Current], Current + 1, Next + 1);
}

// --orient's pass in the arithmetic Ext.
void Orient_Path(long double) { orient::Orient_Path_Native(); }
void Orient_Path(const SoftExt &) { orient::Orient_Path_Soft(); }

// Fills VPoints from CPoints in the arithmetic Ext.  A path longer than the
// table is still stepped through to its end, without computing positions, so
// that the refusal can say how many positions it asks for.  Arc: the
// arc-length table is needed (--motion, --even-speed or --orient, whose up
// vector turns with the motion's direction); a path without it takes a loop
// with none of its steps.  A corner's segment is skipped: it shows no frames
// and adds nothing to the motion (motion.h, Is_Corner).
template <class Ext, bool Arc> void Hermite_Path()
{
    WeightMemo<Ext> &Memo = Weight_Memo(Ext(0));
    Memo.DivisorCnt = 0;
    Memo.Used = 0;
    std::optional<motion::PathRec<Ext>> Motion; // only with the motion options
    if (Arc)
        Motion.emplace(Segment_Table(Ext(0)));
    PointCnt = 0;
    long Asked = 0; // positions of the path, stored or not
    int16_t Current = 0;
    int16_t Next = 1;
    bool Completed = false;
    do {
        bool Last = Next == CtrlCnt - 1;
        if (motion::Is_Corner(Current)) {
            // No frames: the point lands where the next segment starts.
            KeyFrame[Current] = static_cast<int16_t>(Asked < MaxPoints ? Asked : MaxPoints);
            Current++;
            Next++;
            continue;
        }
        int divisor = CPoints[Current].Frames;
        if (Last)
            divisor = divisor - 1;
        if (divisor < 1) {
            Count_Failure(Current, Last);
            return;
        }
        // Where this point and, on the last segment, the last one land (held
        // within the table's range: a longer path is refused below).
        KeyFrame[Current] = static_cast<int16_t>(Asked < MaxPoints ? Asked : MaxPoints);
        if (Last)
            KeyFrame[Next] = static_cast<int16_t>(Asked + divisor < MaxPoints ? Asked + divisor
                                                                               : MaxPoints);
        float Delta = static_cast<float>(Ext(1) / Ext(divisor));
        typename WeightMemo<Ext>::DivisorRecTyp *Known = Memo_Divisor(Memo, divisor);
        float t = 0;
        long k = 0; // frame within the segment
        bool Done = false;
        ExtPointRec<Ext> VP1(CPoints[Current].Vpt);
        ExtPointRec<Ext> VP2(CPoints[Next].Vpt);
        ExtPointRec<Ext> VtempPnt1(CPoints[Current].DVpt);
        ExtPointRec<Ext> VtempPnt2(CPoints[Next].DVpt);
        if (Arc && !Motion->Begin_Segment(Current, Next, Delta)) {
            Motion_Overflow(Current, Next);
            return;
        }
        if (SELDOM(Asked >= MaxPoints)) {
            Asked += Steps_Past_Table<Ext>(*Known, Delta, Last);
        } else {
            do {
                if (Asked < MaxPoints) {
                    float Placed = Arc ? Motion->Frame_T(t) : t; // where the frame lies
                    const motion::WeightsRecTyp *Vel = nullptr; // the velocity's weights, if kept
                    EndPointRecTyp VtempPoint = Position_At<Ext>(
                        !Arc || Placed == t
                            ? Memo_Weights(Memo, Known, k, t, Arc && Ps.FrameMotion ? &Vel : nullptr)
                            : Weights_At<Ext>(Placed),
                        VP1, VP2, VtempPnt1, VtempPnt2);
                    if (!Float_Is_Finite(VtempPoint.x) || !Float_Is_Finite(VtempPoint.y) ||
                        !Float_Is_Finite(VtempPoint.z)) {
                        Set_Failure("Generating Path: line %ld: a position between control points %d "
                                    "and %d is beyond the range of a float",
                                    CtrlLine[Current], Current + 1, Next + 1);
                        return;
                    }
                    if (Arc && Ps.FrameMotion &&
                        !Motion->Frame_Motion(t, Placed, PointCnt, Current, Vel)) {
                        Motion_Overflow(Current, Next);
                        return;
                    }
                    VPoints[PointCnt] = VtempPoint;
                    PointCnt++;
                }
                Asked++;
                k++;
                Done = Step_Done<Ext>(t, Delta, Last);
            } while (!Done);
        }
        if (Arc)
            Motion->End_Segment();
        if (Next < CtrlCnt - 1) {
            Current++;
            Next++;
        } else {
            Completed = true;
        }
    } while (!Completed);
    if (Asked > MaxPoints)
        Set_Failure("Generating Path: the control points ask for %ld positions; at most %d fit: "
                    "split the path into parts (see \"Long paths\" in docs/guide.md)",
                    Asked, MaxPoints);
    else if (Arc && OrientOption)
        Orient_Path(Ext(0));
}

} // namespace

bool Native_Ext_Exact()
{
#if defined(TRAGORA_SOFT_EXT)
    return false; // a build that tests the software arithmetic on x86
#elif defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    if (std::numeric_limits<long double>::digits != 64)
        return false;
#if defined(TRAGORA_SKIP_X87_PROBE)
    return true; // instruction counts under valgrind, whose x87 has 53 bits
#endif
    // The x87 precision control can be set to 53 or 24 bits (some runtimes
    // start with 53); then long double arithmetic is not the x87 format's.
    volatile long double One = 1, Tiny = 0x1p-63L;
    return One + Tiny != One;
#else
    return false; // intermediate results are kept wider than their type
#endif
}

bool Native_Ext_Used() { return Ps.Used_Native; }

void Hermite3D_Native()
{
    Ps.Used_Native = true;
    Ps.FrameMotion = MotionOption || OrientOption;
    if (MotionOption || EvenSpeedOption || OrientOption)
        Hermite_Path<long double, true>();
    else
        Hermite_Path<long double, false>();
}

void Hermite3D_Soft()
{
    Ps.Used_Native = false;
    Ps.FrameMotion = MotionOption || OrientOption;
    if (MotionOption || EvenSpeedOption || OrientOption)
        Hermite_Path<SoftExt, true>();
    else
        Hermite_Path<SoftExt, false>();
}

HermiteWeightsRecTyp Weights_Native(float t) { return Weights_At<long double>(t); }

HermiteWeightsRecTyp Weights_Soft(float t) { return Weights_At<SoftExt>(t); }

void Hermite3D()
{
    if (Native_Ext_Exact())
        Hermite3D_Native();
    else
        Hermite3D_Soft();
}

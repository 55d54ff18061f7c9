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

#include "../core/records.h"
#include "softext.h"

namespace {

// One coordinate of the curve: the four Hermite weights applied in turn.
template <class Ext>
float Blend(float P1, float P2, float T1, float T2, float C1, float C2, float C3, float C4)
{
    return static_cast<float>(Ext(P1) * C1 + Ext(P2) * C2 + Ext(T1) * C3 + Ext(T2) * C4);
}

// Fills VPoints from CPoints in the arithmetic Ext.  A path longer than the
// table is still stepped through to its end, without computing positions, so
// that the refusal can say how many positions it asks for.
template <class Ext> void Hermite_Path()
{
    PointCnt = 0;
    long Asked = 0; // positions of the path, stored or not
    int16_t Current = 0;
    int16_t Next = 1;
    bool Completed = false;
    do {
        bool Last = Next == CtrlCnt - 1;
        int divisor = CPoints[Current].Frames;
        if (Last)
            divisor = divisor - 1;
        if (divisor < 1) {
            Set_Failure("Generating Path: line %ld: control point %d has frame count %d; %s needs "
                        "at least %d",
                        CtrlLine[Current], Current + 1, CPoints[Current].Frames,
                        Last ? "the last segment" : "a segment", Last ? 2 : 1);
            return;
        }
        float Delta = static_cast<float>(Ext(1) / Ext(divisor));
        float t = 0;
        bool Done = false;
        EndPointRecTyp VP1 = CPoints[Current].Vpt;
        EndPointRecTyp VP2 = CPoints[Next].Vpt;
        EndPointRecTyp VtempPnt1 = CPoints[Current].DVpt;
        EndPointRecTyp VtempPnt2 = CPoints[Next].DVpt;
        do {
            if (Asked < MaxPoints) {
                float t2 = static_cast<float>(Ext(t) * t);
                float t3 = static_cast<float>(Ext(t2) * t);
                float C1 = static_cast<float>(Ext(2) * t3 - Ext(3) * t2 + Ext(1));
                float C2 = static_cast<float>(Ext(-2) * t3 + Ext(3) * t2);
                float C3 = static_cast<float>(Ext(t3) - Ext(2) * t2 + t);
                float C4 = static_cast<float>(Ext(t3) - t2);
                EndPointRecTyp VtempPoint(
                    Blend<Ext>(VP1.x, VP2.x, VtempPnt1.x, VtempPnt2.x, C1, C2, C3, C4),
                    Blend<Ext>(VP1.y, VP2.y, VtempPnt1.y, VtempPnt2.y, C1, C2, C3, C4),
                    Blend<Ext>(VP1.z, VP2.z, VtempPnt1.z, VtempPnt2.z, C1, C2, C3, C4));
                if (!Float_Is_Finite(VtempPoint.x) || !Float_Is_Finite(VtempPoint.y) ||
                    !Float_Is_Finite(VtempPoint.z)) {
                    Set_Failure("Generating Path: line %ld: a position between control points %d "
                                "and %d is beyond the range of a float",
                                CtrlLine[Current], Current + 1, Next + 1);
                    return;
                }
                VPoints[PointCnt] = VtempPoint;
                PointCnt++;
            }
            Asked++;
            t = static_cast<float>(Ext(Delta) + t);
            if (Last)
                Done = !(Ext(t) < Ext(Delta) + Ext(0.999999));
            else
                Done = !(Ext(t) < Ext(0.999999));
        } while (!Done);
        if (Next < CtrlCnt - 1) {
            Current++;
            Next++;
        } else {
            Completed = true;
        }
    } while (!Completed);
    if (Asked > MaxPoints)
        Set_Failure("Generating Path: the control points ask for %ld positions; at most %d fit",
                    Asked, MaxPoints);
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

namespace {
bool Used_Native; // the arithmetic of the last path, for Native_Ext_Used
}

bool Native_Ext_Used() { return Used_Native; }

void Hermite3D_Native()
{
    Used_Native = true;
    Hermite_Path<long double>();
}

void Hermite3D_Soft()
{
    Used_Native = false;
    Hermite_Path<SoftExt>();
}

void Hermite3D()
{
    if (Native_Ext_Exact())
        Hermite3D_Native();
    else
        Hermite3D_Soft();
}

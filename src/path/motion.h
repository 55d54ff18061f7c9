// The motion along one Hermite segment: its velocity, its direction of
// travel, the distance along the curve (arc length) and the inverse of that
// distance, for --motion and --even-speed.
//
// Everything is computed by one fixed method in the arithmetic Ext of the
// positions (the x87's long double where it is exact, the software SoftExt
// elsewhere), from + - * and float conversions only, evaluated left to right
// with each named float rounded where it is stored.  So every build gets the
// same bits, and tests/model/exact_model.py can follow the same roundings.
// No library function takes part: a square root from libm, or a division
// whose software form would cost a thousand instructions, is replaced by
// Newton's iteration for 1/sqrt(q), started from the bits of a float.
//
// The method:
// - Velocity: dP/dt from the derivatives of the four Hermite weights at the
//   frame's float t, rounded to float per component.
// - Length of a vector w of floats: w is scaled by a power of two (exactly)
//   so that its largest component lies in [1, 2); q = |w|^2 in Ext; y, an
//   estimate of 1/sqrt(q) from q's float bits (within 3.5 %), gets three
//   Newton steps y = y * (3/2 - q/2 * y * y), which bring it within 4e-11
//   (a float's last place is 6e-8); |w| = q * y scaled back, w / |w| =
//   scaled w times y.  (Where the scaling changes no bit, which is for
//   almost every vector, the code skips it: see Unscaled.)
// - Arc length: the segment's parameter range [0, 1] is cut into 128 equal
//   panels; the speed |dP/dt| is taken at their ends and middles (t = i/256)
//   and each panel's length is Simpson's rule on those three speeds.  Inside
//   a panel, the length from its start is the cubic in the panel's own
//   parameter u that has the panel's length at u = 1 and the speeds at both
//   ends as slopes (cubic Hermite interpolation of the length).  Where a
//   frame lies beyond the segment's end (t up to 2 on the last segment), more
//   panels of the same width continue the table.
//   Error: where the speed is smooth, Simpson's rule errs by at most
//   h^4/2880 * max|s''''| a panel (h = 1/128) and the interpolation by at most
//   h^4/384 * max|s'''|; the tests compare with an exact integration and
//   state the bounds reached (tests/model/exact_model.py).  Where the speed
//   comes close to zero inside a panel (a path that nearly stops and turns)
//   it is not smooth there and the error in that panel grows towards
//   h^2 * |d2P/dt2| / 8.
// - Its inverse: the frame at a fraction f of the segment's length L lies in
//   the panel where the table's lengths pass f L, found by 24 steps of
//   bisection of the panel's cubic: the panel parameter to within 2^-24, t to
//   within 2^-31, then rounded to a float.
#ifndef TRAGORA_MOTION_H
#define TRAGORA_MOTION_H

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "../core/records.h"
#include "../core/marks.h"
#include "softext.h"

namespace motion {

// The software arithmetic's loops that run for every speed of a table and
// every placed frame have its every operation inline in them (the compiler
// would call its sum); the x87's, whose operations are instructions, are
// left to the compiler, for which they are better inlined where they are used.
#if defined(__GNUC__) && !defined(__clang__)
#define MOTION_FLATTEN __attribute__((flatten))
#else
#define MOTION_FLATTEN
#endif

// Panels of the arc-length table on the segment's range [0, 1], and at most
// on [0, 2), where the last frames of a last segment may lie.
const int Panels = 128;
const float PanelWidth = 1.0f / Panels; // exact: a power of two
const int MaxPanels = 2 * Panels;
const int BisectionSteps = 24;
const int NewtonSteps = 3; // for 1/sqrt: 3.5 % to 2e-3, 5e-6, 4e-11

// An Ext value with a default, for the tables (SoftExt has none).
template <class Ext> struct Cell {
    Ext v;
    Cell() : v(0) {}
};

// The power of two 2^e (|e| < 1000) as an Ext, exactly, through its double.
template <class Ext> Ext Power_Of_Two(int e)
{
    uint64_t Bits = static_cast<uint64_t>(e + 1023) << 52;
    double d;
    memcpy(&d, &Bits, sizeof d);
    return Ext(d);
}

// The exponent field of a float (0 for zeros and subnormals).
inline int Exponent_Field(float v)
{
    uint32_t Bits;
    memcpy(&Bits, &v, sizeof Bits);
    return static_cast<int>((Bits >> 23) & 0xFF);
}

inline bool Is_Zero(const EndPointRecTyp &w) { return w.x == 0 && w.y == 0 && w.z == 0; }

inline bool Is_Finite(const EndPointRecTyp &w)
{
    return Float_Is_Finite(w.x) && Float_Is_Finite(w.y) && Float_Is_Finite(w.z);
}

// A first estimate of 1/sqrt(q), for q a positive normal float, within 3.5 %:
// halving the exponent field and the fraction together in the bits.
inline float Rsqrt_Estimate(float q)
{
    uint32_t Bits;
    memcpy(&Bits, &q, sizeof Bits);
    Bits = 0x5F3759DFu - (Bits >> 1);
    float y;
    memcpy(&y, &Bits, sizeof y);
    return y;
}

// A vector of floats scaled into Ext so that its largest component lies in
// [1, 2) (its largest exponent 0), with what undoes the scaling; or, where
// Unscaled shows that scaling changes no bit, the vector as it is (Back 1).
template <class Ext> struct ScaledRec {
    Ext x, y, z;
    Ext Back;   // 2^e: the vector is (x, y, z) * Back
    Ext Rsqrt;  // 1 / sqrt(x*x + y*y + z*z), by Newton's iteration
    Ext Square; // x*x + y*y + z*z
};

// Newton's iteration for 1/sqrt(Square), from the estimate of its float q.
template <class Ext> COMMON_PATH Ext Newton_Rsqrt(const Ext &Square, float q)
{
    Ext y(Rsqrt_Estimate(q));
    Ext Half(0.5), ThreeHalves(1.5);
    for (int Step = 0; Step < NewtonSteps; Step++)
        y = y * (ThreeHalves - Half * Square * y * y);
    return y;
}

// Scales the nonzero finite vector w and finds its squared length and the
// reciprocal of the length, as the method above describes.
template <class Ext> RARE_PATH ScaledRec<Ext> Scaled(const EndPointRecTyp &w)
{
    int Field = Exponent_Field(w.x);
    if (Exponent_Field(w.y) > Field)
        Field = Exponent_Field(w.y);
    if (Exponent_Field(w.z) > Field)
        Field = Exponent_Field(w.z);
    int e = Field == 0 ? -126 : Field - 127; // exponent of the largest component
    Ext Down = Power_Of_Two<Ext>(-e);
    ScaledRec<Ext> s{Ext(w.x) * Down, Ext(w.y) * Down, Ext(w.z) * Down, Power_Of_Two<Ext>(e), 0, 0};
    s.Square = s.x * s.x + s.y * s.y + s.z * s.z;
    s.Rsqrt = Newton_Rsqrt(s.Square, static_cast<float>(s.Square));
    return s;
}

// The same without the scaling, for the vectors where that gives the same
// bits, Done then true; for the others (zero, infinite, or a squared length
// far from 1), which Scaled must take, Done is false and Rsqrt not found.
//
// Why the bits agree: scaling by a power of two commutes with every rounding
// to Ext, whose range lies far beyond the squares of floats, so with w's
// scale 2^e the unscaled q and y are the scaled ones times 4^e and 2^-e, step
// by step through Newton's iteration, provided the first estimates are so
// related.  The scaled q lies in [1, 12), its float's exponent from 0 to 3;
// the unscaled q's float is the scaled one's times 4^e wherever it is a
// normal float, its exponent field then 2e + 127 (+0 to 3) and the estimate's
// bits the scaled estimate's minus e in the exponent field (the shift halves
// 2e exactly), a normal float for -127 <= e <= 124.  A field from 4 to 251
// means -63 <= e <= 62: with e <= -64 q is below 2^-124 (field 2 at most),
// with e >= 63 at least 2^126 (field 253).  Then |w| = q * y and the unit
// vector's x * y round as the scaled q * y (times 2^e, exact) and x * y do.
// No square root is ever taken of an infinite or zero vector here: both give
// a field outside the range.
template <class Ext> COMMON_PATH ScaledRec<Ext> Unscaled(const EndPointRecTyp &w, bool &Done)
{
    Ext x(w.x), y(w.y), z(w.z);
    Ext Square = x * x + y * y + z * z;
    float q = static_cast<float>(Square);
    Done = static_cast<unsigned>(Exponent_Field(q) - 4) <= 251u - 4u;
    return ScaledRec<Ext>{x, y, z, Ext(1), Done ? Newton_Rsqrt(Square, q) : Square, Square};
}

// The length of the nonzero finite vector w.
template <class Ext> Ext Length(const EndPointRecTyp &w)
{
    bool Done;
    ScaledRec<Ext> s = Unscaled<Ext>(w, Done);
    if (Done)
        return s.Square * s.Rsqrt;
    s = Scaled<Ext>(w);
    return s.Square * s.Rsqrt * s.Back;
}

// The length of the finite vector w, 0 for a zero one.
template <class Ext> COMMON_PATH Ext Length_Or_Zero(const EndPointRecTyp &w)
{
    bool Done;
    ScaledRec<Ext> s = Unscaled<Ext>(w, Done);
    if (Done)
        return s.Square * s.Rsqrt;
    if (Is_Zero(w))
        return Ext(0);
    s = Scaled<Ext>(w);
    return s.Square * s.Rsqrt * s.Back;
}

// w / |w| for the nonzero finite vector w, each component rounded to float.
template <class Ext> COMMON_PATH EndPointRecTyp Unit_Of(const ScaledRec<Ext> &s)
{
    return EndPointRecTyp(static_cast<float>(s.x * s.Rsqrt), static_cast<float>(s.y * s.Rsqrt),
                          static_cast<float>(s.z * s.Rsqrt));
}
template <class Ext> EndPointRecTyp Unit(const EndPointRecTyp &w)
{
    bool Done;
    ScaledRec<Ext> s = Unscaled<Ext>(w, Done);
    if (!Done)
        s = Scaled<Ext>(w);
    return Unit_Of(s);
}

// The reference: Length and Unit always by way of the scaling, as the model
// computes them; the tests compare the two.
template <class Ext> Ext Scaled_Length(const EndPointRecTyp &w)
{
    ScaledRec<Ext> s = Scaled<Ext>(w);
    return s.Square * s.Rsqrt * s.Back;
}
template <class Ext> EndPointRecTyp Scaled_Unit(const EndPointRecTyp &w)
{
    return Unit_Of(Scaled<Ext>(w));
}

// The weights of the segment's start and end positions and tangents.  The
// end position's is always minus the start's (the motion's weights are
// derivatives of the Hermite weights, whose sum is 1), so it is not kept.
struct WeightsRecTyp {
    float W1, W3, W4; // and W2 = -W1
};

// The weights of dP/dt at t: the derivatives of the Hermite weights.
template <class Ext> WeightsRecTyp Velocity_Weights(float t)
{
    float t2 = static_cast<float>(Ext(t) * t);
    float D1 = static_cast<float>(Ext(6) * t2 - Ext(6) * t);
    float D3 = static_cast<float>(Ext(3) * t2 - Ext(4) * t + Ext(1));
    float D4 = static_cast<float>(Ext(3) * t2 - Ext(2) * t);
    return WeightsRecTyp{D1, D3, D4};
}

// The weights of d2P/dt2 at t.
template <class Ext> WeightsRecTyp Bend_Weights(float t)
{
    float E1 = static_cast<float>(Ext(12) * t - Ext(6));
    float E3 = static_cast<float>(Ext(6) * t - Ext(4));
    float E4 = static_cast<float>(Ext(6) * t - Ext(2));
    return WeightsRecTyp{E1, E3, E4};
}

// The weights of d3P/dt3, the same all along the segment.
inline WeightsRecTyp Turn_Weights() { return WeightsRecTyp{12, 6, 6}; }

// True when a - b is exact in Ext's 64 bits: one of them zero, or their
// exponent fields at most 39 apart.  A nonzero float with field F (a
// subnormal counts as 1) is a multiple of 2^(F - 150) below 2^(F - 126), so
// the difference takes at most Fmax - Fmin + 25 bits.
inline bool Exact_Difference(float a, float b)
{
    if (a == 0 || b == 0)
        return true;
    int Fa = Exponent_Field(a), Fb = Exponent_Field(b);
    int Gap = (Fa > 0 ? Fa : 1) - (Fb > 0 ? Fb : 1);
    return -39 <= Gap && Gap <= 39;
}

// True when a coordinate's sum W1 p1 + W2 p2 + W3 t1 + W4 t2 can be a zero
// whose sign the four terms decide while (p1 - p2) W1 gives the other: where
// (p1 - p2) W1 is a zero (equal ends, or W1 = 0) and so are the other two
// terms.  No weights of the motion are 0 in W3 and W4 at once, so that needs
// a zero tangent.
inline bool Zero_Sum_Possible(float t1, float t2) { return t1 == 0 || t2 == 0; }

// Three Ext values with a default, for records that need one.
template <class Ext> struct ExtVecRec {
    Ext x, y, z;
    ExtVecRec() : x(0), y(0), z(0) {}
    explicit ExtVecRec(const EndPointRecTyp &v) : x(v.x), y(v.y), z(v.z) {}
};

// A float as the software arithmetic's blend takes it, with a default.
struct BlendEndRecTyp {
    SoftFloat v;
    BlendEndRecTyp() : v(0.0f) {}
    explicit BlendEndRecTyp(float f) : v(f) {}
};

// A segment's ends: its velocity and the directions it leaves and arrives in.
template <class Ext> struct EndsRec {
    EndPointRecTyp P1, P2, T1, T2;
    bool Overflow; // a velocity beyond the range of a float
    // P1 - P2 is exact in Ext in every coordinate: then it stands for the
    // sum of the two position terms, which are both exact (products of two
    // floats), so that the one rounding of their sum is that of it times W1.
    // Not where a coordinate's sum may be a zero of the other sign
    // (Zero_Sum_Possible): such a segment takes the four terms.
    bool Exact;
    ExtVecRec<Ext> Gap, ExtT1, ExtT2; // P1 - P2, T1 and T2 in Ext, when Exact
    // The ends as the software arithmetic's blend of float products takes
    // them, which sums the four terms as Ext does, in integers: x, y, z.
    BlendEndRecTyp BlendP1[3], BlendP2[3], BlendT1[3], BlendT2[3];

    void Take(const CtrlRecTyp &a, const CtrlRecTyp &b)
    {
        P1 = a.Vpt;
        P2 = b.Vpt;
        T1 = a.DVpt;
        T2 = b.DVpt;
        Overflow = false;
        Exact = Exact_Difference(P1.x, P2.x) && Exact_Difference(P1.y, P2.y) &&
                Exact_Difference(P1.z, P2.z) && !Zero_Sum_Possible(T1.x, T2.x) &&
                !Zero_Sum_Possible(T1.y, T2.y) && !Zero_Sum_Possible(T1.z, T2.z);
        if (std::is_same<Ext, SoftExt>::value) {
            const float *Ends[4] = {&P1.x, &P2.x, &T1.x, &T2.x};
            BlendEndRecTyp *Blends[4] = {BlendP1, BlendP2, BlendT1, BlendT2};
            for (int e = 0; e < 4; e++)
                for (int c = 0; c < 3; c++)
                    Blends[e][c] = BlendEndRecTyp(Ends[e][c]);
        }
        if (Exact) {
            Gap.x = Ext(P1.x) - Ext(P2.x);
            Gap.y = Ext(P1.y) - Ext(P2.y);
            Gap.z = Ext(P1.z) - Ext(P2.z);
            ExtT1 = ExtVecRec<Ext>(T1);
            ExtT2 = ExtVecRec<Ext>(T2);
        }
    }

    // One coordinate of W1 P1 + W2 P2 + W3 T1 + W4 T2, left to right.
    static float Combine(float p1, float p2, float t1, float t2, const WeightsRecTyp &W)
    {
        return static_cast<float>(Ext(p1) * W.W1 + Ext(p2) * -W.W1 + Ext(t1) * W.W3 +
                                  Ext(t2) * W.W4);
    }

    // The same, the first two terms as (P1 - P2) W1 with g = p1 - p2 exact.
    static COMMON_PATH float Combine(const Ext &g, const Ext &t1, const Ext &t2,
                                        const WeightsRecTyp &W)
    {
        return static_cast<float>(g * W.W1 + t1 * W.W3 + t2 * W.W4);
    }

    // One coordinate by the software arithmetic's blend.
    COMMON_PATH float Combine(int c, const SoftFloat &W1, const SoftFloat &W2,
                                 const SoftFloat &W3, const SoftFloat &W4) const
    {
        return Blend(BlendP1[c].v, W1, BlendP2[c].v, W2, BlendT1[c].v, W3, BlendT2[c].v, W4);
    }

    // W1 P1 + W2 P2 + W3 T1 + W4 T2, not checked for overflow.
    COMMON_PATH EndPointRecTyp Combine_Unchecked(const WeightsRecTyp &W) const
    {
        if constexpr (std::is_same<Ext, SoftExt>::value) {
            SoftFloat W1(W.W1), W2(-W.W1), W3(W.W3), W4(W.W4);
            return EndPointRecTyp(Combine(0, W1, W2, W3, W4), Combine(1, W1, W2, W3, W4),
                                  Combine(2, W1, W2, W3, W4));
        }
        if (Exact)
            return EndPointRecTyp(Combine(Gap.x, ExtT1.x, ExtT2.x, W),
                                  Combine(Gap.y, ExtT1.y, ExtT2.y, W),
                                  Combine(Gap.z, ExtT1.z, ExtT2.z, W));
        return EndPointRecTyp(Combine(P1.x, P2.x, T1.x, T2.x, W),
                              Combine(P1.y, P2.y, T1.y, T2.y, W),
                              Combine(P1.z, P2.z, T1.z, T2.z, W));
    }

    // The same for a direction alone (of d2P/dt2 or d3P/dt3), never beyond
    // the range of a float: where the sum is (huge tangents bend hard), the
    // sum at a 64th of its size, which points the same way.  Those weights
    // are below 18 in size, so the four terms come to less than 54 times the
    // largest float, and a 64th of them fits; the weights times 1/64 are
    // exact.  A value no frame declares is no reason to refuse a path.
    EndPointRecTyp Combine_For_Direction(const WeightsRecTyp &W) const
    {
        EndPointRecTyp w = Combine_Unchecked(W);
        if (Is_Finite(w))
            return w;
        const float Down = 1.0f / 64;
        return Combine_Unchecked(WeightsRecTyp{W.W1 * Down, W.W3 * Down, W.W4 * Down});
    }

    // True, with the direction in Dir, when w (finite) is not zero.
    bool Direction_Of(const EndPointRecTyp &w, EndPointRecTyp &Dir)
    {
        bool Done;
        ScaledRec<Ext> s = Unscaled<Ext>(w, Done);
        if (Done) { // finite and not zero
            Dir = Unit_Of(s);
            return true;
        }
        if (Is_Zero(w) || !Is_Finite(w))
            return false;
        Dir = Unit<Ext>(w);
        return true;
    }

    // The direction of travel just after t, where dP/dt is zero: that of
    // d2P/dt2, or where that is zero too, of d3P/dt3 (Taylor's series of
    // dP/dt).  False when the segment does not move: it is one point.
    RARE_PATH bool Direction_After(float t, EndPointRecTyp &Dir)
    {
        return Direction_Of(Combine_For_Direction(Bend_Weights<Ext>(t)), Dir) ||
               Direction_Of(Combine_For_Direction(Turn_Weights()), Dir);
    }

    // The direction of travel just before t, where dP/dt is zero: against
    // d2P/dt2, or along d3P/dt3 (its term has (t - s)^2, positive).
    RARE_PATH bool Direction_Before(float t, EndPointRecTyp &Dir)
    {
        EndPointRecTyp Bend = Combine_For_Direction(Bend_Weights<Ext>(t));
        return Direction_Of(EndPointRecTyp(-Bend.x, -Bend.y, -Bend.z), Dir) ||
               Direction_Of(Combine_For_Direction(Turn_Weights()), Dir);
    }

    // The direction the segment leaves its start in, if it moves.
    bool Leaving(EndPointRecTyp &Dir) { return Direction_Of(T1, Dir) || Direction_After(0, Dir); }

    // The direction the segment arrives at its end in, if it moves.
    bool Arriving(EndPointRecTyp &Dir) { return Direction_Of(T2, Dir) || Direction_Before(1, Dir); }
};

// One segment with its arc-length table, once Start has built it.
template <class Ext> struct SegmentRec : EndsRec<Ext> {
    Ext Simpson;                        // a panel's width over 6
    Cell<Ext> Speed[2 * MaxPanels + 1]; // |dP/dt| at t = i/256
    Cell<Ext> Cum[MaxPanels + 1];       // length from t = 0 to panel j's start
    Cell<Ext> B1[MaxPanels], B2[MaxPanels], B3[MaxPanels]; // panel j's cubic
    int Built;                          // panels in the table
    WeightsRecTyp NodeWeights[2 * MaxPanels + 1]; // of dP/dt at t = i/256
    int NodeWeightsCnt;                        // ... for i below this

    Cell<Ext> Halves[BisectionSteps + 1]; // 2^-1, 2^-2 ...: the bisection's steps

    SegmentRec() : Simpson(0), Built(0), NodeWeightsCnt(0)
    {
        for (int k = 0; k <= BisectionSteps; k++)
            Halves[k].v = Power_Of_Two<Ext>(-1 - k);
    }

    // The speed |dP/dt| at t = i/256, a panel's ends and middle; the weights
    // of t = i/256 are the same for every segment, and kept.
    Ext Node_Speed(int i) { return Node_Speed_Inline(i); }
    Ext Node_Speed_Inline(int i)
    {
        for (; NodeWeightsCnt <= i; NodeWeightsCnt++)
            NodeWeights[NodeWeightsCnt] =
                Velocity_Weights<Ext>(static_cast<float>(NodeWeightsCnt) * (PanelWidth / 2));
        EndPointRecTyp v = this->Combine_Unchecked(NodeWeights[i]);
        bool Done;
        ScaledRec<Ext> s = Unscaled<Ext>(v, Done);
        if (Done && !this->Overflow) // then v is finite and not zero
            return s.Square * s.Rsqrt;
        if (!Is_Finite(v))
            this->Overflow = true;
        return this->Overflow ? Ext(0) : Length_Or_Zero<Ext>(v);
    }

    // Adds panel j (the next one) to the table.
    void Add_Panel()
    {
        int j = Built;
        if (j == 0)
            Speed[0].v = Node_Speed(0);
        Speed[2 * j + 1].v = Node_Speed(2 * j + 1);
        Speed[2 * j + 2].v = Node_Speed(2 * j + 2);
        Ext S0 = Speed[2 * j].v, S1 = Speed[2 * j + 1].v, S2 = Speed[2 * j + 2].v;
        Ext I = (S0 + Ext(4) * S1 + S2) * Simpson;
        Ext m0 = S0 * Ext(PanelWidth), m1 = S2 * Ext(PanelWidth); // slopes in the panel's u
        B1[j].v = m0;
        B2[j].v = Ext(3) * I - Ext(2) * m0 - m1;
        B3[j].v = Ext(-2) * I + m0 + m1;
        Cum[j + 1].v = Cum[j].v + I;
        Built = j + 1;
    }

    // Takes the segment from a to b and builds the table of [0, 1].
    void Start(const CtrlRecTyp &a, const CtrlRecTyp &b, const Ext &SimpsonWeight)
    {
        this->Take(a, b);
        Simpson = SimpsonWeight;
        Built = 0;
        Cum[0].v = Ext(0);
        while (Built < Panels)
            Add_Panel();
    }

    // The segment's length along the curve.
    Ext Total() const { return Cum[Panels].v; }

    // The panel's cubic at u: its length from the panel's start.
    Ext Cubic(int j, const Ext &u) const
    {
        return ((B3[j].v * u + B2[j].v) * u + B1[j].v) * u;
    }

    // Adds panels up to panel j, for frames beyond the segment's end.
    RARE_PATH void Extend(int j)
    {
        while (Built <= j)
            Add_Panel();
    }

    // The length along the curve from t = 0 to t (0 <= t < 2).
    Ext Distance(float t)
    {
        float Scaled = t * static_cast<float>(Panels); // exact
        int j = static_cast<int>(Scaled);
        if (j >= MaxPanels)
            j = MaxPanels - 1;
        if (Built <= j)
            Extend(j);
        float u = Scaled - static_cast<float>(j); // exact
        return Cum[j].v + Cubic(j, Ext(u));
    }

    // The t (0 <= t <= 1) at which the length along the curve is L, for
    // 0 <= L: the panel is the last of [0, 1] whose start lies at or below L,
    // searched from panel From on (frames come in order), and in it 24 steps
    // of bisection of the cubic.  L on a panel's start gives that start
    // exactly (L = 0 gives t = 0), and L from the length of [0, 1] on gives 1.
    float Place(const Ext &L, int &From) const { return Place_Inline(L, From); }
    float Place_Inline(const Ext &L, int &From) const
    {
        if (!(L < Total()))
            return 1;
        int j = From;
        while (j + 1 < Panels && !(L < Cum[j + 1].v))
            j++;
        From = j;
        Ext r = L - Cum[j].v;
        Ext u(0);
        if (Ext(0) < r) {
            Ext Lo(0);
            for (int k = 0; k < BisectionSteps; k++) {
                Ext Mid = Lo + Halves[k].v;
                if (Cubic(j, Mid) < r)
                    Lo = Mid;
            }
            u = Lo + Halves[BisectionSteps].v;
        }
        return static_cast<float>((Ext(j) + u) * Ext(PanelWidth));
    }
};

template <> MOTION_FLATTEN inline SoftExt SegmentRec<SoftExt>::Node_Speed(int i)
{
    return Node_Speed_Inline(i);
}
template <>
MOTION_FLATTEN inline float SegmentRec<SoftExt>::Place(const SoftExt &L, int &From) const
{
    return Place_Inline(L, From);
}


// True when the segment that begins at CPoints[c] is a corner: a frame count
// of 0 before a point that repeats its position (equal as floats, 0 and -0
// alike) and is not the last point.  Such a segment gives no frames and is
// never shown: the path arrives at the point along the segment before it and
// leaves along the one after it, whose first frame shows the point, so its
// curve (a loop where the two tangents differ) counts for nothing, neither
// in the distance nor in a direction.  The frame on the point is the next
// segment's start like any key point's: its velocity and direction are the
// ones the path leaves with, and where it leaves from rest, the direction it
// arrived in (at an even speed, the one it leaves in).  Corners in a row
// make one corner; the tangents between the first and the last are never
// used.
inline bool Is_Corner(int c)
{
    const CtrlRecTyp &a = CPoints[c];
    return a.Frames == 0 && c + 2 < CtrlCnt && a.Vpt.x == CPoints[c + 1].Vpt.x &&
           a.Vpt.y == CPoints[c + 1].Vpt.y && a.Vpt.z == CPoints[c + 1].Vpt.z;
}

// The motion of a whole path, segment by segment, frame by frame: what
// Hermite3D adds for --motion and --even-speed.
template <class Ext> struct PathRec {
    SegmentRec<Ext> &Seg;
    Ext SimpsonWeight;     // Simpson's weight, a panel's width over 6
    Ext Base;              // length of the segments before this one
    Ext Length;            // this segment's length
    Ext EvenStep;          // its length per frame at an even speed
    float Delta;           // its step of t per frame
    bool Even;             // its frames are placed at an even speed
    int From;              // the panel of its latest placed frame
    bool ArrivalKnown;     // Arrival holds a direction
    EndPointRecTyp Arrival; // the direction the path last arrived in

    explicit PathRec(SegmentRec<Ext> &Seg)
        : Seg(Seg), SimpsonWeight(Ext(1) / Ext(6 * Panels)), Base(0), Length(0), EvenStep(0), Delta(0),
          Even(false), From(0), ArrivalKnown(false), Arrival()
    {
    }

    // Builds the table of the segment from CPoints[Current] to CPoints[Next],
    // whose t grows by Delta a frame; false when a speed overflows.
    bool Begin_Segment(int Current, int Next, float Step)
    {
        Seg.Start(CPoints[Current], CPoints[Next], SimpsonWeight);
        Length = Seg.Total();
        Delta = Step;
        EvenStep = Length * Ext(Delta);
        Even = EvenSpeedOption && Ext(0) < Length;
        From = 0;
        return !Seg.Overflow;
    }

    // Where the frame at today's parameter t lies: at the fraction t of the
    // segment's length at an even speed, up to its end, and at t itself
    // beyond it and on a segment that does not move.
    float Frame_T(float t)
    {
        if (!Even || Ext(1) < Ext(t))
            return t;
        return Seg.Place(Ext(t) * Length, From);
    }

    // The direction at which the path leaves where it is, searched from the
    // segment that begins at CPoints[Current], past the corners, which are
    // not shown: for a path that starts at rest.
    RARE_PATH EndPointRecTyp Departure(int Current)
    {
        EndsRec<Ext> Ends;
        for (int c = Current;; c++) {
            EndPointRecTyp Dir;
            if (!Is_Corner(c)) {
                Ends.Take(CPoints[c], CPoints[c + 1]);
                if (Ends.Leaving(Dir))
                    return Dir;
            }
            if (!(c + 1 < CtrlCnt - 1))
                break;
        }
        return EndPointRecTyp(0, 0, 1); // a path that never moves looks along +z
    }

    // The direction of travel at t, where the velocity there is v: v's own;
    // where v is zero, the way the curve goes on from t, or at a segment's
    // start the way the path arrived (and at an even speed, which leaves at
    // once, the way it leaves).
    // Moving, when not null, is what Unscaled made of v: v is finite and
    // not zero.
    EndPointRecTyp Direction(float t, const EndPointRecTyp &v, int Current,
                             const ScaledRec<Ext> *Moving)
    {
        EndPointRecTyp Dir;
        // Float stepping can put a last segment's last frames past its end
        // (t = 1.0000014 for 104 frames); past an end at rest the curve turns
        // back, but the path has stopped there: it keeps the way it arrived.
        if (Ext(1) < Ext(t) && Is_Zero(Seg.T2) && Seg.Arriving(Dir))
            return Dir;
        if (Moving)
            return Unit_Of(*Moving);
        if (Seg.Direction_Of(v, Dir))
            return Dir;
        if (t == 0 ? Even && Seg.Leaving(Dir) : Seg.Direction_Before(t, Dir))
            return Dir;
        if (!ArrivalKnown) {
            Arrival = Departure(Current);
            ArrivalKnown = true;
        }
        return Arrival;
    }

    // Fills VVel[k], VDir[k] and VDist[k] for the frame at today's parameter
    // t, placed at Placed; false when one of them overflows a float.  Known:
    // the velocity weights of Placed, if the caller has them.
    COMMON_PATH bool Frame_Motion(float t, float Placed, int k, int Current,
                                     const WeightsRecTyp *Known)
    {
        EndPointRecTyp v = Seg.Combine_Unchecked(Known ? *Known : Velocity_Weights<Ext>(Placed));
        bool Moving; // then v is finite and not zero
        ScaledRec<Ext> s = Unscaled<Ext>(v, Moving);
        if (!Moving && !Is_Finite(v))
            Seg.Overflow = true;
        if (Seg.Overflow)
            return false;
        EndPointRecTyp Dir = Direction(Placed, v, Current, Moving ? &s : nullptr);
        bool EvenFrame = Even && !(Ext(1) < Ext(t));
        Ext Dist = EvenFrame ? Base + Ext(t) * Length : Base + Seg.Distance(Placed);
        if (EvenFrame)
            VVel[k] = EndPointRecTyp(static_cast<float>(Ext(Dir.x) * EvenStep),
                                     static_cast<float>(Ext(Dir.y) * EvenStep),
                                     static_cast<float>(Ext(Dir.z) * EvenStep));
        else
            VVel[k] = EndPointRecTyp(static_cast<float>(Ext(v.x) * Delta),
                                     static_cast<float>(Ext(v.y) * Delta),
                                     static_cast<float>(Ext(v.z) * Delta));
        VDir[k] = Dir;
        VDist[k] = static_cast<float>(Dist);
        return !Seg.Overflow && Is_Finite(VVel[k]) && Float_Is_Finite(VDist[k]);
    }

    // Adds the segment's length and the direction it arrives in.
    void End_Segment()
    {
        Base = Base + Length;
        EndPointRecTyp Dir;
        if (Seg.Arriving(Dir)) {
            Arrival = Dir;
            ArrivalKnown = true;
        }
    }
};

} // namespace motion

#endif

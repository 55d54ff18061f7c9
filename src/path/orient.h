// The up vector of every frame, for --orient: HERMITE_UP, and HERMITE_RIGHT
// = vcross(HERMITE_UP, HERMITE_DIR), so that right, up and the direction of
// travel stand as POV-Ray's x, y and z do.
//
// The method, frame by frame, from the directions of travel the motion code
// gives (VDir, also at a stop):
// - Frame 0: the sky's up <0,1,0> made square to the direction, s = sky -
//   (sky . d) d, of length 1 (made square to d twice, which near vertical
//   matters).  A path that starts straight up takes the up
//   <0,0,-1> and one that starts straight down <0,0,1>: what a model facing
//   +z with +y up shows when it is pitched up or down about x, its right
//   staying +x.
// - From frame to frame the up turns with the direction by the least
//   rotation that takes the last direction a to the new one b, about the
//   axis square to both: two reflections, the first in the plane square to
//   a + b (which takes a to -b), the second in the plane square to b (which
//   takes -b to b).  The up never turns more than the direction does, so it
//   never flips; a vertical loop takes it over the top upside down and out
//   upright; on a level path every reflection leaves <0,1,0> as it is.  A
//   turn of more than 176.4 degrees in one frame (|a + b| below 1/32) is a
//   turn back: the up stays.  Where the direction stays the same, so does
//   the up.
// - Roll-back: a manoeuvre out of one plane (a climbing turn) leaves the up
//   rolled about the direction.  On a frame that moves on from the one
//   before (its position differs), turns by at most 0.22 degrees (|b - a|^2
//   <= 2^-16: a straight stretch), is more than 7.2 degrees from vertical
//   (dx^2 + dz^2 >= 1/64) and is rolled by less than 90 degrees, the up
//   rolls about the direction toward s by the angle whose
//   cosine and sine are 3248/3250 and 114/3250 (2.01 degrees), or onto s
//   where it is closer than that.  So a straight leg after a climbing turn
//   ends upright, and a straight line of any heading is s on every frame.
//   A frame rolled by 90 degrees or more flies upside down on purpose (the
//   top of a loop, a straight leg after a half loop) and is left alone.
//   With the rotation the up turns at most 2.01 degrees more than the
//   direction in a frame.
// - At a hold, a frame whose position equals the one before's, the
//   direction stays the same (the motion code keeps the way the path
//   arrived), and so does the up: no roll-back.
//
// The arithmetic is the motion code's: Ext from + - * and float
// conversions, left to right, each named float rounded where it is stored,
// lengths by its own reciprocal square root (motion::Unit); no library
// function, no division.  So every build gets the same bits, and
// tests/model/exact_model.py follows the same roundings.
#ifndef TRAGORA_ORIENT_H
#define TRAGORA_ORIENT_H

#include "../core/records.h"
#include "motion.h"

namespace orient {

// A turn back: |a + b|^2 below this.
const float TurnBack = 1.0f / 1024;
// A straight stretch: |b - a|^2 at most this.
const float Straight = 1.0f / 65536;
// Too steep to roll back: dx^2 + dz^2 below this.
const float Steep = 1.0f / 64;
// The roll-back's rotation: cosine and sine times 3250, exactly.
const int RollCos = 3248, RollSin = 114, RollScale = 3250;

// a == b in every component (a zero's sign makes no difference: the model,
// in rational numbers, has none).
inline bool Same(const EndPointRecTyp &a, const EndPointRecTyp &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// a . b in Ext, left to right.
template <class Ext> Ext Dot(const EndPointRecTyp &a, const EndPointRecTyp &b)
{
    return Ext(a.x) * b.x + Ext(a.y) * b.y + Ext(a.z) * b.z;
}

// a x b, each component one rounding of the difference of two exact products.
template <class Ext> EndPointRecTyp Cross(const EndPointRecTyp &a, const EndPointRecTyp &b)
{
    return EndPointRecTyp(static_cast<float>(Ext(a.y) * b.z - Ext(a.z) * b.y),
                          static_cast<float>(Ext(a.z) * b.x - Ext(a.x) * b.z),
                          static_cast<float>(Ext(a.x) * b.y - Ext(a.y) * b.x));
}

// r - k m, per component.
template <class Ext>
EndPointRecTyp Less(const EndPointRecTyp &r, const Ext &k, const EndPointRecTyp &m)
{
    return EndPointRecTyp(static_cast<float>(Ext(r.x) - k * m.x),
                          static_cast<float>(Ext(r.y) - k * m.y),
                          static_cast<float>(Ext(r.z) - k * m.z));
}

// r reflected in the plane square to m (m of length 1).
template <class Ext> EndPointRecTyp Reflect(const EndPointRecTyp &r, const EndPointRecTyp &m)
{
    return Less(r, Ext(2) * Dot<Ext>(r, m), m);
}

// The sky's up made square to the direction d: <0,1,0> - d.y d.
template <class Ext> EndPointRecTyp Sky_Square(const EndPointRecTyp &d)
{
    return EndPointRecTyp(static_cast<float>(Ext(0) - Ext(d.y) * d.x),
                          static_cast<float>(Ext(1) - Ext(d.y) * d.y),
                          static_cast<float>(Ext(0) - Ext(d.y) * d.z));
}

// The sky's up made square to the direction d and of length 1, as the first
// frame takes it and the roll-back rolls toward it; straight up or down,
// the first frame's choice.  s is square to d only as far as d is of length
// 1 (to a float's last place), which near vertical, where s is short, is
// not far enough: s is made square to d once more.
template <class Ext> EndPointRecTyp Sky_Up(const EndPointRecTyp &d)
{
    EndPointRecTyp s = Sky_Square<Ext>(d);
    EndPointRecTyp p = Less(s, Dot<Ext>(s, d), d);
    if ((d.x == 0 && d.z == 0) || motion::Is_Zero(p))
        return EndPointRecTyp(0, 0, d.y > 0 ? -1.0f : 1.0f); // straight up or down
    return motion::Unit<Ext>(p);
}

// r made square to d and of length 1; for an r along d, the first frame's up.
template <class Ext> EndPointRecTyp Square_To(const EndPointRecTyp &r, const EndPointRecTyp &d)
{
    EndPointRecTyp p = Less(r, Dot<Ext>(r, d), d);
    if (motion::Is_Zero(p))
        return Sky_Up<Ext>(d);
    return motion::Unit<Ext>(p);
}

// The up vector from frame to frame, as the method above describes.
template <class Ext> struct OrientRec {
    EndPointRecTyp Up;   // the latest frame's up
    EndPointRecTyp Last; // and its direction
    bool Started;

    OrientRec() : Up(), Last(), Started(false) {}

    // The up turned with the direction from Last to d.
    EndPointRecTyp Turned(const EndPointRecTyp &d) const
    {
        if (Same(d, Last))
            return Up;
        EndPointRecTyp n(static_cast<float>(Ext(Last.x) + d.x),
                         static_cast<float>(Ext(Last.y) + d.y),
                         static_cast<float>(Ext(Last.z) + d.z));
        if (Dot<Ext>(n, n) < Ext(TurnBack))
            return Square_To<Ext>(Up, d);
        EndPointRecTyp r = Reflect<Ext>(Up, motion::Unit<Ext>(n));
        return Square_To<Ext>(Reflect<Ext>(r, d), d);
    }

    // True when the frame after Last, with direction d, is one on which a
    // roll rolls back: a straight stretch, not steep.
    bool Rolls_Back(const EndPointRecTyp &d) const
    {
        EndPointRecTyp g(static_cast<float>(Ext(d.x) - Last.x),
                         static_cast<float>(Ext(d.y) - Last.y),
                         static_cast<float>(Ext(d.z) - Last.z));
        return !(Ext(Straight) < Dot<Ext>(g, g)) &&
               !(Ext(d.x) * d.x + Ext(d.z) * d.z < Ext(Steep));
    }

    // u rolled about d toward the sky's up, if it is rolled by less than 90
    // degrees.
    static EndPointRecTyp Rolled_Back(const EndPointRecTyp &u, const EndPointRecTyp &d)
    {
        EndPointRecTyp s = Sky_Square<Ext>(d);
        if (!(Ext(0) < Dot<Ext>(u, s)))
            return u; // upside down, or on its side
        EndPointRecTyp Target = Sky_Up<Ext>(d);
        if (!(Ext(RollScale) * Dot<Ext>(u, Target) < Ext(RollCos)))
            return Target;
        EndPointRecTyp w = Cross<Ext>(d, u); // square to both, of length 1
        Ext Sin = Dot<Ext>(w, Target) < Ext(0) ? Ext(-RollSin) : Ext(RollSin);
        EndPointRecTyp v(static_cast<float>(Ext(RollCos) * u.x + Sin * w.x),
                         static_cast<float>(Ext(RollCos) * u.y + Sin * w.y),
                         static_cast<float>(Ext(RollCos) * u.z + Sin * w.z));
        return Square_To<Ext>(v, d);
    }

    // Fills VUp[k] and VRight[k] from VDir[k]; Moving: the frame's position
    // is not the one before's.
    void Frame(int k, bool Moving)
    {
        const EndPointRecTyp d = VDir[k];
        if (!Started) {
            Up = Sky_Up<Ext>(d);
            Started = true;
        } else {
            EndPointRecTyp u = Turned(d);
            Up = Moving && Rolls_Back(d) ? Rolled_Back(u, d) : u;
        }
        Last = d;
        VUp[k] = Up;
        VRight[k] = Cross<Ext>(Up, d);
    }
};

// Fills VUp and VRight from VDir and VPoints for the frames of the path,
// with --orient, in one arithmetic or the other.  A pass of its own, after
// the motion's, and in a file of its own: the motion's loop, and what the
// compiler makes of it, stay as they were for a path without --orient.
void Orient_Path_Native();
void Orient_Path_Soft();

} // namespace orient

#endif

// Turns the control points into one position per frame.
#ifndef TRAGORA_HERMITE_H
#define TRAGORA_HERMITE_H

#include <cstdint>

#include "../core/records.h"

// Fills VPoints and PointCnt from CPoints, and KeyFrame; on input it cannot
// use sets FailText.
void Hermite3D();

// The frame on which each control point of the last path lands: where its
// segment begins (for a corner's point, where the next segment begins, the
// frame its copy lands on), and for the last point (of two or more) where the last
// segment has taken all its steps, one fewer than its frames (a further
// position, when the float steps give one, lies beyond it).
extern int16_t KeyFrame[MaxCtrl];

// True when this machine's long double is the x87 extended format with its
// full 64-bit precision and a store to float rounds: then Hermite3D uses it,
// otherwise the software arithmetic, which gives the same bits.
bool Native_Ext_Exact();

// True when the last path was computed in long double, false when in the
// software arithmetic: for the tests, what Hermite3D's probe chose.
bool Native_Ext_Used();

// Hermite3D in one arithmetic or the other, for comparing the two.
void Hermite3D_Native();
void Hermite3D_Soft();

// The four Hermite weights of curve parameter t (of start position, end
// position, start tangent, end tangent), in one arithmetic or the other.
struct HermiteWeightsRecTyp {
    float C1, C2, C3, C4;
};
HermiteWeightsRecTyp Weights_Native(float t);
HermiteWeightsRecTyp Weights_Soft(float t);

#endif

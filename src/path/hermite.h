// Turns the control points into one position per frame.
#ifndef TRAGORA_HERMITE_H
#define TRAGORA_HERMITE_H

// Fills VPoints and PointCnt from CPoints; on input it cannot use sets FailText.
void Hermite3D();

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
struct HermiteWeightsRec {
    float C1, C2, C3, C4;
};
HermiteWeightsRec Weights_Native(float t);
HermiteWeightsRec Weights_Soft(float t);

#endif

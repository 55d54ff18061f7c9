// Turns the control points into one position per frame.
#ifndef TRAGORA_HERMITE_H
#define TRAGORA_HERMITE_H

// Fills VPoints and PointCnt from CPoints; on input it cannot use sets FailText.
void Hermite3D();

#endif

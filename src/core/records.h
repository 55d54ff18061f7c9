// Records, limits and the program-wide tables through which the stages of a
// run pass their data.  All storage is static: nothing is allocated while the
// program runs.
#ifndef TRAGORA_RECORDS_H
#define TRAGORA_RECORDS_H

#include "exact_build.h"
#include "float_layout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// A point or a vector in three-dimensional space.
struct EndPointRecTyp {
    float x, y, z;
    constexpr EndPointRecTyp(float x = 0, float y = 0, float z = 0) : x(x), y(y), z(z) {}
};

// One control point: position, tangent, and the frames of the segment that
// begins here.  The constructor is constexpr, and so sets Frames to 0 too:
// the tables of these records are then constant-initialised, zeros in BSS
// that cost nothing at start-up, instead of being built by a loop over the
// whole table before main.
struct CtrlRecTyp {
    EndPointRecTyp Vpt;
    EndPointRecTyp DVpt;
    int16_t Frames;
    constexpr CtrlRecTyp() : Vpt(), DVpt(), Frames(0) {}
};

// The two capacities: frame numbers and counts are 16-bit, so one include
// file holds at most 32767 frames, and a path at most as many points.
const int MaxCtrl = 32767;   // capacity of the control-point table
const int MaxPoints = 32767; // capacity of the position table
const int MaxName = 255;    // name buffers: 254 characters and the terminator
const int MaxFail = 512;    // failure text: one line, terminator included

extern CtrlRecTyp CPoints[MaxCtrl];
extern int16_t CtrlCnt;
extern long CtrlLine[MaxCtrl]; // line of the file on which each control point begins
extern EndPointRecTyp VPoints[MaxPoints];
extern int16_t PointCnt;

// The options of a run: --motion adds each frame's velocity (per frame),
// direction of travel and distance along the path, filled beside VPoints;
// --even-speed places each segment's frames at equal distances along it.
extern bool MotionOption;
extern bool EvenSpeedOption;
extern EndPointRecTyp VVel[MaxPoints];
extern EndPointRecTyp VDir[MaxPoints];
extern float VDist[MaxPoints];
// --orient adds each frame's up and right vectors (HERMITE_UP and
// HERMITE_RIGHT, with HERMITE_TURN made of them and VDir), filled beside
// VDir, which it fills too.
extern bool OrientOption;
extern EndPointRecTyp VUp[MaxPoints];
extern EndPointRecTyp VRight[MaxPoints];
// The test of an include file of this tool, for the reader to name one given
// as the input by mistake (the mark of a copy in place taken off first);
// the driver sets it from the program's record before reading, null: none.
extern bool (*InputIncludeTest)(const char *Start, size_t Len, size_t MarkedLen);
extern char InputFileName[MaxName];
extern char OutputFileName[MaxName];
extern FILE *InFile;
extern FILE *OutFile;

// The first failure of the run, "What failed: why" without its line end;
// empty while all is well.  Stages fill it, the driver reports it.
extern char FailText[MaxFail];

// Records the failure of a stage in FailText, printf style; the first one wins.
#if defined(__GNUC__)
void Set_Failure(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#else
void Set_Failure(const char *fmt, ...);
#endif

// Puts every table and counter back to its start-up state.
void Reset_Tables();

// True when v is neither an infinity nor a NaN, read from its exponent bits so
// that no compiler option can fold the test away.
inline bool Float_Is_Finite(float v)
{
    return (Float_Bits(v) & FloatInfBits) != FloatInfBits;
}

#endif

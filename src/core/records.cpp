// The program-wide tables: zeros in BSS, constant-initialised, so that no
// code runs over them before main.
#include "records.h"

#include <cstdarg>

CtrlRecTyp CPoints[MaxCtrl];
int16_t CtrlCnt;
long CtrlLine[MaxCtrl];
EndPointRecTyp VPoints[MaxPoints];
// MaxPoints is 32767, the largest int16_t, so the count of a full table still fits.
int16_t PointCnt;
bool MotionOption;
bool EvenSpeedOption;
EndPointRecTyp VVel[MaxPoints];
EndPointRecTyp VDir[MaxPoints];
float VDist[MaxPoints];
bool OrientOption;
EndPointRecTyp VUp[MaxPoints];
EndPointRecTyp VRight[MaxPoints];
bool (*InputIncludeTest)(const char *Start, size_t Len, size_t MarkedLen);
char InputFileName[MaxName];
char OutputFileName[MaxName];
FILE *InFile;
FILE *OutFile;
char FailText[MaxFail];

void Set_Failure(const char *fmt, ...)
{
    // A text already there means an earlier failure, which later ones must not replace.
    if (FailText[0] != '\0')
        return;
    va_list ap;
    va_start(ap, fmt);
    // A message longer than 511 characters is cut there and still ends in a NUL.
    vsnprintf(FailText, sizeof FailText, fmt, ap);
    va_end(ap);
}

void Reset_Tables()
{
    for (CtrlRecTyp &c : CPoints) {
        c.Vpt = EndPointRecTyp();
        c.DVpt = EndPointRecTyp();
        c.Frames = 0;
    }
    for (long &Line : CtrlLine)
        Line = 0;
    // Clears all 32767 entries, whatever PointCnt says, since a frame has the same index k in each
    // of these tables.
    for (int k = 0; k < MaxPoints; k++) {
        VPoints[k] = EndPointRecTyp();
        VVel[k] = EndPointRecTyp();
        VDir[k] = EndPointRecTyp();
        VUp[k] = EndPointRecTyp();
        VRight[k] = EndPointRecTyp();
        VDist[k] = 0;
    }
    // Read_Command_Line sets these options, so a reset after it would lose them.
    MotionOption = false;
    EvenSpeedOption = false;
    OrientOption = false;
    CtrlCnt = 0;
    PointCnt = 0;
    InputIncludeTest = nullptr;
    InputFileName[0] = '\0';
    OutputFileName[0] = '\0';
    // Set_Failure records nothing until this text is empty again.
    FailText[0] = '\0';
}

// libFuzzer target: arbitrary bytes as a control-point file, through the
// run's stages of reading, path generation and writing.  The stages work on
// program-wide tables, so every input starts from freshly reset tables; the
// include file goes to a scratch buffer in memory.  Besides the sanitizers' own findings, it traps
// when a run breaks what the driver relies on: counts within the tables, one
// failure line naming the stage, or a complete include file on success.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "core/run.h"
#include "input/reader.h"
#include "output/writer.h"
#include "path/hermite.h"
#include "system/outfile.h"

namespace {

char Scratch[OutProbeSize]; // the largest include file fits, as the output's check reads it

// Counts the occurrences of Word in the first Len bytes of Text.
int Count(const char *Text, size_t Len, const char *Word)
{
    int n = 0;
    size_t w = strlen(Word);
    for (size_t i = 0; i + w <= Len; i++)
        if (memcmp(Text + i, Word, w) == 0)
            n++;
    return n;
}

void Check(bool Holds)
{
    if (!Holds)
        __builtin_trap();
}

// True when FailText is one line that starts with Prefix.
bool Failure_Of(const char *Prefix)
{
    return strncmp(FailText, Prefix, strlen(Prefix)) == 0 && strchr(FailText, '\n') == nullptr;
}

} // namespace

// tragora's record, as far as the stages read it: the reader names an
// include file given as the input by its test.
const ProgramRecTyp Tragora = {"", "", Is_Own_Include, nullptr, "tragora", nullptr, Is_Own_Include};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    Reset_Tables();
    Run.Program = &Tragora;
    // The options from the bytes' sum: every input runs one of the eight sets.
    unsigned Sum = 0;
    for (size_t i = 0; i < Size; i++)
        Sum += Data[i];
    MotionOption = (Sum & 1) != 0;
    EvenSpeedOption = (Sum & 2) != 0;
    OrientOption = (Sum & 4) != 0;
    InFile = fmemopen(const_cast<uint8_t *>(Data), Size, "r");
    OutFile = fmemopen(Scratch, sizeof Scratch, "w");
    Check(InFile != nullptr && OutFile != nullptr);

    bool Ok = Read_Stage();
    Check(CtrlCnt >= 0 && CtrlCnt <= MaxCtrl);
    if (!Ok) {
        Check(Failure_Of("Reading Input: "));
    } else {
        Check(CtrlCnt >= 1);
        Ok = Generate_Stage();
        Check(PointCnt >= 0 && PointCnt <= MaxPoints);
        if (Native_Ext_Exact()) { // the software arithmetic gives the same bits
            static EndPointRecTyp Native[MaxPoints], NativeVel[MaxPoints], NativeDir[MaxPoints],
                NativeUp[MaxPoints], NativeRight[MaxPoints];
            static float NativeDist[MaxPoints];
            static char NativeFail[MaxFail];
            int16_t Count = PointCnt;
            // As far as the path goes: a whole table's copy would slow each input.
            memcpy(Native, VPoints, Count * sizeof *VPoints);
            memcpy(NativeVel, VVel, Count * sizeof *VVel);
            memcpy(NativeDir, VDir, Count * sizeof *VDir);
            memcpy(NativeDist, VDist, Count * sizeof *VDist);
            memcpy(NativeUp, VUp, Count * sizeof *VUp);
            memcpy(NativeRight, VRight, Count * sizeof *VRight);
            memcpy(NativeFail, FailText, sizeof NativeFail);
            FailText[0] = '\0';
            Hermite3D_Soft();
            Check(PointCnt == Count && memcmp(Native, VPoints, Count * sizeof *VPoints) == 0);
            Check(!MotionOption || (memcmp(NativeVel, VVel, Count * sizeof *VVel) == 0 &&
                                    memcmp(NativeDir, VDir, Count * sizeof *VDir) == 0 &&
                                    memcmp(NativeDist, VDist, Count * sizeof *VDist) == 0));
            Check(!OrientOption || (memcmp(NativeDir, VDir, Count * sizeof *VDir) == 0 &&
                                    memcmp(NativeUp, VUp, Count * sizeof *VUp) == 0 &&
                                    memcmp(NativeRight, VRight, Count * sizeof *VRight) == 0));
            Check(strcmp(NativeFail, FailText) == 0);
        }
        Check(Ok ? PointCnt >= 1 : Failure_Of("Generating Path: "));
        for (int k = 0; Ok && OrientOption && k < PointCnt; k++) { // of length 1, square
            const EndPointRecTyp &u = VUp[k], &d = VDir[k];
            double Square = double(u.x) * u.x + double(u.y) * u.y + double(u.z) * u.z;
            double Along = double(u.x) * d.x + double(u.y) * d.y + double(u.z) * d.z;
            Check(Square > 1 - 1e-6 && Square < 1 + 1e-6 && Along > -1e-6 && Along < 1e-6);
        }
    }
    if (Ok) {
        Write_Include();
        Check(FailText[0] == '\0');
        long Len = ftell(OutFile);
        Check(Len > 0 && fflush(OutFile) == 0);
        const char *End = "#end // switch HERMITE_FRAME\n";
        Check(Len >= long(strlen(End)) && memcmp(Scratch + Len - strlen(End), End, strlen(End)) == 0);
        Check(Count(Scratch, Len, "    #case (") == PointCnt);
        Check(Count(Scratch, Len, "-0.000000") == 0);
        Check(Count(Scratch, Len, "#declare HERMITE_DIST = ") == (MotionOption ? PointCnt : 0));
        Check(Count(Scratch, Len, "#declare HERMITE_TURN = ") == (OrientOption ? PointCnt : 0));
        Check(Is_Include(Scratch, static_cast<size_t>(Len)));
    }
    fclose(OutFile);
    OutFile = nullptr;
    return 0;
}

// tragora: reads a file of control points, interpolates a cubic Hermite path
// through them with one position per frame, and writes a POV-Ray include file
// that declares HERMITE_VEC for the frame in HERMITE_FRAME.
//
//   tragora [control-point-file [include-file]]
//
// Missing names are asked for on the console.  The exit status is 1 for a
// complete run and 0 for a failed one; a failure is one line on stderr.
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../input/reader.h"
#include "../output/writer.h"
#include "../path/hermite.h"
#include "records.h"

namespace {

// Copies a command-line argument into a name buffer; false when it does not fit.
bool Copy_Name(char (&Name)[MaxName], const char *Arg)
{
    size_t Len = strlen(Arg);
    if (Len >= sizeof Name)
        return false;
    memcpy(Name, Arg, Len + 1);
    return true;
}

// Prompts for a name and reads one whole line as its answer; false when the
// line does not fit.  A name that is too long is refused, never cut.
bool Ask_Name(char (&Name)[MaxName], const char *Prompt)
{
    memset(Name, 0, sizeof Name);
    fputs(Prompt, stdout);
    fflush(stdout);
    size_t Len = 0;
    bool Fits = true;
    int c;
    while ((c = getchar()) != EOF && c != '\n') {
        if (Len < sizeof Name - 1)
            Name[Len++] = static_cast<char>(c);
        else
            Fits = false;
    }
    fputs("\n\n", stdout);
    fflush(stdout);
    return Fits;
}

// True when OutputFileName is the file open as InFile, under any name or
// link: opening it for writing would empty the control points before reading.
#if defined(_WIN32)
// Windows has no inode numbers in stat; a file is known by its volume and
// file index instead.
bool Same_File()
{
    BY_HANDLE_FILE_INFORMATION In, Out;
    HANDLE Input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(InFile)));
    HANDLE Output = CreateFileA(OutputFileName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Output == INVALID_HANDLE_VALUE)
        return false;
    bool Same = GetFileInformationByHandle(Input, &In) && GetFileInformationByHandle(Output, &Out) &&
                In.dwVolumeSerialNumber == Out.dwVolumeSerialNumber &&
                In.nFileIndexHigh == Out.nFileIndexHigh && In.nFileIndexLow == Out.nFileIndexLow;
    CloseHandle(Output);
    return Same;
}
#else
bool Same_File()
{
    struct stat In, Out;
    if (fstat(fileno(InFile), &In) != 0 || stat(OutputFileName, &Out) != 0)
        return false;
    return In.st_dev == Out.st_dev && In.st_ino == Out.st_ino;
}
#endif

// Opens the control-point file and then the include file, which must not be
// the same file; false with FailText set when either cannot be opened.
bool Open_Files(bool InputFits, bool OutputFits)
{
    if (!InputFits) {
        Set_Failure("Opening Input: %s", strerror(ENAMETOOLONG));
        return false;
    }
    InFile = fopen(InputFileName, "r");
    if (InFile == nullptr) {
        Set_Failure("Opening Input: %s", strerror(errno));
        return false;
    }
    if (!OutputFits) {
        Set_Failure("Opening Output: %s", strerror(ENAMETOOLONG));
        return false;
    }
    if (Same_File()) {
        Set_Failure("Opening Output: same file as the input, which it would empty");
        return false;
    }
    OutFile = fopen(OutputFileName, "w");
    if (OutFile == nullptr) {
        Set_Failure("Opening Output: %s", strerror(errno));
        return false;
    }
    return true;
}

// Reads, generates and writes, then closes the include file; false with
// FailText set when a stage refuses its input or a write fails.
bool Run_Stages()
{
    Read_Input();
    fclose(InFile);
    if (FailText[0] != '\0')
        return false;
    Hermite3D();
    if (FailText[0] != '\0')
        return false;
    Start_Output();
    for (int16_t k = 0; k < PointCnt; k++)
        Write_Output(VPoints[k], k);
    End_Output();
    if (fflush(OutFile) != 0)
        Set_Failure("Writing Output: %s", strerror(errno));
    if (fclose(OutFile) != 0)
        Set_Failure("Closing Output: %s", strerror(errno));
    return FailText[0] == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    CtrlCnt = 0;
    PointCnt = 0;
    bool InputFits = argc >= 2 ? Copy_Name(InputFileName, argv[1])
                               : Ask_Name(InputFileName, "Enter Input Filename:");
    bool OutputFits = argc >= 3 ? Copy_Name(OutputFileName, argv[2])
                                : Ask_Name(OutputFileName, "Enter Output filename:");
    if (!Open_Files(InputFits, OutputFits) || !Run_Stages()) {
        fprintf(stderr, "%s\n", FailText);
        return 0;
    }
    return 1;
}

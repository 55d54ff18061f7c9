// tragora-preview: reads a control-point file as tragora does, computes the
// same path, and writes a POV-Ray scene that shows the whole path in one
// picture, with no include file and no other file.
//
//   tragora-preview control-point-file [scene-file]
//
// The scene's name is by default that of the control points with
// "_preview.pov" for their extension, in their folder: path.txt gives
// path_preview.pov.  The exit status is tragora's: 1 when the scene is
// written, 0 when the run failed, with one line on stderr.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../input/reader.h"
#include "../path/hermite.h"
#include "../core/records.h"
#include "../system/console.h"
#include "../system/outfile.h"
#include "scene.h"

namespace {

const char Usage[] =
    "usage: tragora-preview control-point-file [scene-file]\n"
    "\n"
    "Reads control points as tragora does and writes a POV-Ray scene that shows\n"
    "the whole path in one picture: every frame coloured by its speed, the\n"
    "control points with their tangents, a camera framed on the path and a\n"
    "ground grid.  The scene is path_preview.pov for path.txt, beside it, unless\n"
    "named; its first line gives the povray command that renders it.\n"
    "\n"
    "Exit status: 1 when the scene is written, 0 when the run failed (one line\n"
    "on standard error says why).  See man tragora-preview.\n";

const char DefaultEnd[] = "_preview.pov";

// The length of the folder part of Name, its last separator included.
size_t Folder_Length(const char *Name)
{
    size_t n = 0;
    for (size_t i = 0; Name[i] != '\0'; i++)
#if defined(_WIN32)
        if (Name[i] == '/' || Name[i] == '\\' || Name[i] == ':')
#else
        if (Name[i] == '/')
#endif
            n = i + 1;
    return n;
}

// --- The run. ---

// Copies a command-line argument into a name buffer; false when too long.
bool Copy_Name(char (&Name)[MaxName], const char *Arg)
{
    size_t Len = strlen(Arg);
    if (Len >= sizeof Name)
        return false;
    memcpy(Name, Arg, Len + 1);
    return true;
}

// The default scene name: the control points' name in their folder, its
// extension (if any) replaced by "_preview.pov"; false when too long.
bool Default_Name()
{
    const char *Base = InputFileName + Folder_Length(InputFileName);
    const char *Dot = strrchr(Base, '.');
    size_t Stem = Dot != nullptr && Dot != Base ? static_cast<size_t>(Dot - InputFileName)
                                                : strlen(InputFileName);
    if (Stem + sizeof DefaultEnd > sizeof OutputFileName)
        return false;
    memcpy(OutputFileName, InputFileName, Stem);
    memcpy(OutputFileName + Stem, DefaultEnd, sizeof DefaultEnd);
    return true;
}

// Takes the names from the command line and opens the control points and
// the scene; false with FailText set.
bool Open_Files(int argc, char **argv)
{
    if (!Copy_Name(InputFileName, argv[1])) {
        Set_Failure("Opening Input: %s", strerror(ENAMETOOLONG));
        return false;
    }
    InFile = fopen(InputFileName, "r");
    if (InFile == nullptr) {
        Set_Failure("Opening Input: %s", strerror(errno));
        return false;
    }
    if (!(argc >= 3 ? Copy_Name(OutputFileName, argv[2]) : Default_Name())) {
        Set_Failure("Opening Output: %s", strerror(ENAMETOOLONG));
        return false;
    }
    return Open_Output(OutputFileName, Is_Preview_Scene, "a preview scene", InFile);
}

// Reads, generates and writes the scene; false with FailText set.
bool Run_Stages()
{
    Read_Input();
    fclose(InFile);
    InFile = nullptr;
    if (FailText[0] != '\0')
        return false;
    Hermite3D();
    if (FailText[0] != '\0')
        return false;
    if ((OutFile = Start_Writing()) == nullptr)
        return false;
    Write_Scene(InputFileName, OutputFileName);
    return FailText[0] == '\0' && Commit_Output();
}

} // namespace

int main(int argc, char **argv)
{
    Open_Standard_Streams();
    int Status;
    if (Answer_Standard_Option(argc, argv, Usage, "tragora-preview " TRAGORA_VERSION "\n", Status))
        return Status;
    if (argc < 2) {
        fputs("usage: tragora-preview control-point-file [scene-file]\n", stderr);
        return Console_Finish(0, OutputFileName);
    }
    CtrlCnt = 0;
    PointCnt = 0;
    if (!Command_Line_Fits() || !Open_Files(argc, argv)) {
        fprintf(stderr, "%s\n", FailText);
        return Console_Finish(0, OutputFileName);
    }
    if (!Run_Stages()) {
        Abandon_Output();
        fprintf(stderr, "%s\n", FailText);
        return Console_Finish(0, OutputFileName);
    }
    return Console_Finish(1, OutputFileName);
}

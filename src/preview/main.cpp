// tragora-preview: reads a control-point file as tragora does, computes the
// same path, and writes a POV-Ray scene that shows the whole path in one
// picture, with no include file and no other file.
//
//   tragora-preview [--motion] [--even-speed] [--orient] [--zero-on-success]
//                   control-point-file [scene-file]
//
// The scene's name is by default that of the control points with
// "_preview.pov" for their extension, in their folder: path.txt gives
// path_preview.pov.  The exit status is tragora's: 1 when the scene is
// written, 0 when the run failed, with one line on stderr; --zero-on-success
// turns them round.
#include <cstring>

#include "../core/run.h"
#include "../input/reader.h"
#include "../output/writer.h"
#include "scene.h"

namespace {

const char Usage[] =
    "usage: tragora-preview [--motion] [--even-speed] [--orient] [--zero-on-success]\n"
    "                       control-point-file [scene-file]\n"
    "\n"
    "Reads control points as tragora does and writes a POV-Ray scene that shows\n"
    "the whole path in one picture: every frame coloured by its speed, the\n"
    "control points with their tangents, a camera framed on the path and a\n"
    "ground grid.  The scene is path_preview.pov for path.txt, beside it, unless\n"
    "named; its first line gives the povray command that renders it.\n"
    "\n"
    "  --even-speed  shows the frames as tragora --even-speed places them, at\n"
    "                equal distances along each segment\n"
    "  --motion      accepted as tragora takes it; the picture is the same\n"
    "  --orient      draws the up vector that tragora --orient declares\n"
    "                (HERMITE_UP) as green arrows at intervals along the path\n"
    "  --zero-on-success  exit status 0 for a complete run and 1 for a failed\n"
    "                one, as make, CI and the shell's && take them\n"
    "\n"
    "Options may stand anywhere before --; after it every word is a name.\n"
    "\n"
    "Exit status: 1 when the scene is written, 0 when the run failed (one line\n"
    "on standard error says why); with --zero-on-success 0 and 1.\n"
    "See man tragora-preview.\n";

const char DefaultEnd[] = "_preview.pov";

// Words for an existing file that is no scene of this program, for the
// refusal to write over it: a control-point file is named as one.
const char *Foreign_File(const char *Start, size_t Len)
{
    return Start != nullptr && Is_Control_Point_Text(Start, Len)
               ? "is a file of control points, not a preview scene"
               : "was not written by tragora-preview";
}

const ProgramRecTyp Preview = {Usage, "tragora-preview " TRAGORA_VERSION "\n", Is_Preview_Scene,
                               Foreign_File, "tragora-preview", Write_Failed_Scene,
                               Is_Own_Include};

// The default scene name: the control points' name in their folder, its
// extension (if any) replaced by "_preview.pov".
NameResult Default_Name()
{
    const char *Base = InputFileName + Folder_Length(InputFileName);
    const char *Dot = strrchr(Base, '.');
    size_t Stem = Dot != nullptr && Dot != Base ? static_cast<size_t>(Dot - InputFileName)
                                                : strlen(InputFileName);
    if (Stem + sizeof DefaultEnd > sizeof OutputFileName)
        return NameTooLong;
    memcpy(OutputFileName, InputFileName, Stem);
    memcpy(OutputFileName + Stem, DefaultEnd, sizeof DefaultEnd);
    return NameOk;
}

} // namespace

int main(int argc, char **argv)
{
    int Status;
    if (!Start_Run(Preview, argc, argv, Status))
        return Exit_Status(Status);
    if (Run.ArgCnt < 1) {
        Set_Failure("usage: tragora-preview [--motion] [--even-speed] [--orient] "
                    "[--zero-on-success] control-point-file [scene-file]");
        return Exit_Status(End_Run());
    }
    Run.InputName = Copy_Name(InputFileName, Run.Args[0]);
    Run.OutputName = Run.ArgCnt >= 2 ? Copy_Name(OutputFileName, Run.Args[1]) : Default_Name();
    if (Open_Files() && Read_Stage() && Generate_Stage() && Start_Output_File())
        Write_Scene(InputFileName, OutputFileName);
    return Exit_Status(End_Run());
}

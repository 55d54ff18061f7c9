// tragora: reads a file of control points, interpolates a cubic Hermite path
// through them with one position per frame, and writes a POV-Ray include file
// that declares HERMITE_VEC for the frame in HERMITE_FRAME.
//
//   tragora [--motion] [--even-speed] [--orient] [--zero-on-success]
//           [control-point-file [include-file]]
//
// Missing names are asked for on the console.  The exit status is 1 for a
// complete run and 0 for a failed one (--zero-on-success turns them round); a
// failure is one line on stderr.
//
// The include file is written over only when it is new, empty or an include
// file of this tool, and is replaced whole or not at all (src/system/outfile.h).
#include "../input/reader.h"
#include "../output/writer.h"
#include "run.h"

namespace {

const char Usage[] = "usage: tragora [--motion] [--even-speed] [--orient] [--zero-on-success]\n"
                     "               [control-point-file [include-file]]\n"
                     "       tragora --help | -h | --version\n"
                     "\n"
                     "Reads control points (x y z  dx dy dz  frames: seven numbers a point,\n"
                     "wherever the lines break; usually one point a line),\n"
                     "joins them with cubic Hermite segments and writes a POV-Ray include\n"
                     "file with one #case per frame, declaring HERMITE_VEC for the frame in\n"
                     "HERMITE_FRAME.  Missing names are asked for on the console.  A path\n"
                     "holds at most 32767 control points and 32767 frames.\n"
                     "\n"
                     "  --motion      every #case also declares HERMITE_VEL (the velocity, per\n"
                     "                frame), HERMITE_DIR (the direction of travel, length 1)\n"
                     "                and HERMITE_DIST (the distance along the path from frame 0)\n"
                     "  --even-speed  the frames of each segment lie at equal distances along\n"
                     "                it; the frame count and the key points' frames stay\n"
                     "  --orient      every #case also declares HERMITE_DIR, HERMITE_UP (length 1,\n"
                     "                square to it, never flipping), HERMITE_RIGHT and\n"
                     "                HERMITE_TURN, a transform that turns a model facing +z\n"
                     "                with +y up to face along the path\n"
                     "  --zero-on-success  exit status 0 for a complete run and 1 for a failed\n"
                     "                one, as make, CI and the shell's && take them:\n"
                     "                tragora --zero-on-success path.txt path.inc && povray ...\n"
                     "  -h, --help    this text\n"
                     "  --version     the version\n"
                     "\n"
                     "Options may stand anywhere before --; after it every word is a name\n"
                     "(or give a name that begins with - as ./-name).\n"
                     "\n"
                     "Example, which writes path.inc and counts its frames:\n"
                     "  tragora path.txt path.inc; grep -c '#case' path.inc\n"
                     "A scene finds the frame's position in HERMITE_VEC after these two lines\n"
                     "(render frames 0 to the count less one: +KFI0 +KFF<frames - 1>):\n"
                     "  #declare HERMITE_FRAME = frame_number;\n"
                     "  #include \"path.inc\"\n"
                     "\n"
                     "tragora-preview path.txt writes path_preview.pov, a POV-Ray scene of the\n"
                     "whole path in one picture (see man tragora-preview).\n"
                     "\n"
                     "Exit status: 1 when the include file is written, 0 when the run failed\n"
                     "(one line on standard error says why); with --zero-on-success 0 and 1.\n"
                     "See man tragora, and the guide for animators, docs/guide.md beside README.\n";

// Words for an existing file that is no include file of this tool, for the
// refusal to write over it: a control-point file, given as the output by
// mistake, is named as one.
const char *Foreign_File(const char *Start, size_t Len)
{
    return Start != nullptr && Is_Control_Point_Text(Start, Len)
               ? "is a file of control points, not an include file"
               : "was not written by tragora";
}

const ProgramRecTyp Tragora = {Usage, "tragora " TRAGORA_VERSION "\n", Is_Own_Include, Foreign_File,
                               "tragora", Write_Failed_Include, Is_Own_Include};

} // namespace

int main(int argc, char **argv)
{
    int Status;
    if (!Start_Run(Tragora, argc, argv, Status))
        return Exit_Status(Status);
    Run.InputName = Run.ArgCnt >= 1 ? Copy_Name(InputFileName, Run.Args[0])
                                    : Typed_Name(InputFileName, "Enter Input Filename:");
    Run.OutputName = Run.ArgCnt >= 2 ? Copy_Name(OutputFileName, Run.Args[1])
                                     : Typed_Name(OutputFileName, "Enter Output filename:");
    if (Open_Files() && Read_Stage() && Generate_Stage() && Start_Output_File())
        Write_Include();
    return Exit_Status(End_Run());
}

// tragora: reads a file of control points, interpolates a cubic Hermite path
// through them with one position per frame, and writes a POV-Ray include file
// that declares HERMITE_VEC for the frame in HERMITE_FRAME.
//
//   tragora [control-point-file [include-file]]
//
// Missing names are asked for on the console.  The exit status is 1 for a
// complete run and 0 for a failed one; a failure is one line on stderr.
//
// The include file is written over only when it is new, empty or an include
// file of this tool, and is replaced whole or not at all (src/system/outfile.h).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../input/reader.h"
#include "../output/writer.h"
#include "../path/hermite.h"
#include "../system/console.h"
#include "../system/outfile.h"
#include "records.h"

namespace {

const char Usage[] = "usage: tragora [control-point-file [include-file]]\n"
                     "\n"
                     "Reads control points (x y z  dx dy dz  frames, one point a line),\n"
                     "joins them with cubic Hermite segments and writes a POV-Ray include\n"
                     "file with one #case per frame, declaring HERMITE_VEC for the frame in\n"
                     "HERMITE_FRAME.  Missing names are asked for on the console.\n"
                     "\n"
                     "Exit status: 1 when the include file is written, 0 when the run failed\n"
                     "(one line on standard error says why).  See man tragora.\n";

// What became of reading a file name.
enum NameResult { NameOk, NameTooLong, NameHasNul, NameUnread, NameForeign };

NameResult InputName, OutputName;
int ConsoleErrno; // errno of a failed read of the console

// Copies a command-line argument into a name buffer.
NameResult Copy_Name(char (&Name)[MaxName], const char *Arg)
{
    size_t Len = strlen(Arg);
    if (Len >= sizeof Name)
        return NameTooLong;
    memcpy(Name, Arg, Len + 1);
    return NameOk;
}

// Prompts for a name and reads one whole line as its answer, without its
// line end (LF or CR LF).  A name that is too long or holds a NUL byte is
// refused, never cut; the rest of its line is read all the same.
NameResult Ask_Name(char (&Name)[MaxName], const char *Prompt)
{
    memset(Name, 0, sizeof Name);
    fputs(Prompt, stdout);
    fflush(stdout);
    size_t Len = 0;
    NameResult r = NameOk;
    int c;
    while ((c = getchar()) != EOF && c != '\n') {
        if (c == '\r') { // the CR of a CR LF ends the line; any other is kept
            int After = getchar();
            if (After == '\n')
                break;
            ungetc(After, stdin);
        }
        if (c == '\0')
            r = NameHasNul;
        else if (Len < sizeof Name - 1)
            Name[Len++] = static_cast<char>(c);
        else if (r == NameOk)
            r = NameTooLong;
    }
    if (c == EOF && ferror(stdin)) {
        ConsoleErrno = errno != 0 ? errno : EIO;
        r = NameUnread;
    }
    fputs("\n\n", stdout);
    fflush(stdout);
    return r;
}

// Asks for a name: an answer typed in a Windows console is read as text by
// Console_Read_Name, any other standard input as bytes by Ask_Name.
NameResult Typed_Name(char (&Name)[MaxName], const char *Prompt)
{
    if (!Console_Input())
        return Ask_Name(Name, Prompt);
    memset(Name, 0, sizeof Name);
    fputs(Prompt, stdout);
    fflush(stdout);
    TypedResult t = Console_Read_Name(Name, sizeof Name);
    fputs("\n\n", stdout);
    fflush(stdout);
    if (t == TypedUnread)
        ConsoleErrno = EIO;
    return t == TypedOk        ? NameOk
           : t == TypedTooLong ? NameTooLong
           : t == TypedHasNul  ? NameHasNul
           : t == TypedForeign ? NameForeign
                               : NameUnread;
}

// Gives a refused name its failure, under What ("Opening Input" ...); true
// when the name can be used.
bool Name_Usable(NameResult r, const char *What)
{
    if (r == NameTooLong)
        Set_Failure("%s: %s", What, strerror(ENAMETOOLONG));
    else if (r == NameHasNul)
        Set_Failure("%s: the name holds a NUL byte", What);
    else if (r == NameUnread)
        Set_Failure("Reading Console: %s", strerror(ConsoleErrno));
    else if (r == NameForeign)
        Set_Failure("%s: the name has characters outside the code page of file names; "
                    "Windows 10 version 1903 or later takes any name",
                    What);
    return r == NameOk;
}

// Opens the control-point file and then the include file, which must not be
// the same file; false with FailText set when either cannot be opened.
bool Open_Files()
{
    if (!Name_Usable(InputName, "Opening Input"))
        return false;
    InFile = fopen(InputFileName, "r");
    if (InFile == nullptr) {
        Set_Failure("Opening Input: %s", strerror(errno));
        return false;
    }
    if (!Name_Usable(OutputName, "Opening Output"))
        return false;
    return Open_Output(OutputFileName, Is_Include, "an include file", InFile);
}

// Reads, generates and writes, then puts the include file in place; false
// with FailText set when a stage refuses its input or a write fails.
bool Run_Stages()
{
    Read_Input();
    fclose(InFile);
    if (FailText[0] != '\0')
        return false;
    Hermite3D();
    if (FailText[0] != '\0' || (OutFile = Start_Writing()) == nullptr)
        return false;
    Start_Output();
    for (int16_t k = 0; k < PointCnt; k++)
        Write_Output(VPoints[k], k);
    End_Output();
    return FailText[0] == '\0' && Commit_Output();
}

} // namespace

int main(int argc, char **argv)
{
    Open_Standard_Streams();
    int Status;
    if (Answer_Standard_Option(argc, argv, Usage, "tragora " TRAGORA_VERSION "\n", Status))
        return Status;
    CtrlCnt = 0;
    PointCnt = 0;
    if (!Command_Line_Fits()) {
        fprintf(stderr, "%s\n", FailText);
        return Console_Finish(0, OutputFileName);
    }
    InputName = argc >= 2 ? Copy_Name(InputFileName, argv[1])
                          : Typed_Name(InputFileName, "Enter Input Filename:");
    OutputName = argc >= 3 ? Copy_Name(OutputFileName, argv[2])
                           : Typed_Name(OutputFileName, "Enter Output filename:");
    if (!Open_Files()) {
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

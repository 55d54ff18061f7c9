// The run of both programs; see run.h.
#include "run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../input/reader.h"
#include "../output/writer.h"
#include "../path/hermite.h"

RunRecTyp Run;

namespace {

// Gives a refused name its failure, under What ("Opening Input" ...); true
// when the name can be used.
bool Name_Usable(NameResult r, const char *What)
{
    if (r == NameTooLong)
        Set_Failure("%s: %s", What, strerror(ENAMETOOLONG));
    else if (r == NameHasNul)
        Set_Failure("%s: the name holds a NUL byte", What);
    else if (r == NameUnread)
        Set_Failure("Reading Console: %s", strerror(Run.ConsoleErrno));
    else if (r == NameForeign)
        Set_Failure("%s: the name has characters outside the code page of file names; "
                    "Windows 10 version 1903 or later takes any name",
                    What);
    return r == NameOk;
}

} // namespace

namespace {

// What a word of the command line is.
enum WordKind {
    WordName,
    WordMotion,
    WordEvenSpeed,
    WordOrient,
    WordZeroOnSuccess,
    WordHelp,
    WordVersion,
    WordEnd,
    WordUnknown
};

WordKind Kind_Of(const char *Word)
{
    if (Word[0] != '-')
        return WordName;
    if (strcmp(Word, "--motion") == 0)
        return WordMotion;
    if (strcmp(Word, "--even-speed") == 0)
        return WordEvenSpeed;
    if (strcmp(Word, "--orient") == 0)
        return WordOrient;
    if (strcmp(Word, "--zero-on-success") == 0)
        return WordZeroOnSuccess;
    if (strcmp(Word, "--help") == 0 || strcmp(Word, "-h") == 0)
        return WordHelp;
    if (strcmp(Word, "--version") == 0)
        return WordVersion;
    if (strcmp(Word, "--") == 0)
        return WordEnd;
    return WordUnknown;
}

// What the command line asks for, once its options are taken out.
struct CommandRecTyp {
    int Names;           // the names, moved to the front of argv's words
    const char *Unknown; // the first word that is no option, if any
    bool Help, Version;
    bool ZeroOnSuccess;
};

// Takes the options out of the words of argv, wherever they stand before a
// "--" (after it every word is a name), and moves the names, in order, to
// argv[1] on.
CommandRecTyp Read_Command_Line(int argc, char **argv)
{
    CommandRecTyp c = {0, nullptr, false, false, false};
    MotionOption = false;
    EvenSpeedOption = false;
    OrientOption = false;
    bool Options = true; // no "--" yet
    for (int i = 1; i < argc; i++) {
        WordKind k = Options ? Kind_Of(argv[i]) : WordName;
        if (k == WordName)
            argv[1 + c.Names++] = argv[i];
        else if (k == WordMotion)
            MotionOption = true;
        else if (k == WordEvenSpeed)
            EvenSpeedOption = true;
        else if (k == WordOrient)
            OrientOption = true;
        else if (k == WordZeroOnSuccess)
            c.ZeroOnSuccess = true;
        else if (k == WordHelp)
            c.Help = true;
        else if (k == WordVersion)
            c.Version = true;
        else if (k == WordEnd)
            Options = false;
        else if (c.Unknown == nullptr)
            c.Unknown = argv[i];
    }
    return c;
}

} // namespace

bool Start_Run(const ProgramRecTyp &Program, int argc, char **argv, int &Status)
{
    Open_Standard_Streams();
    CommandRecTyp Command = Read_Command_Line(argc, argv);
    Run = RunRecTyp();
    Run.ZeroOnSuccess = Command.ZeroOnSuccess;
    if (Command.Unknown == nullptr && (Command.Help || Command.Version)) {
        const char *Text = Command.Help ? Program.Usage : Program.Version;
        // A text that does not arrive (a full disk) is a failed run, and
        // says so.
        Status = fputs(Text, stdout) >= 0 && fflush(stdout) == 0 ? 1 : 0;
        if (Status == 0)
            fprintf(stderr, "Writing %s: %s\n", Command.Help ? "Help" : "Version",
                    strerror(errno != 0 ? errno : EIO));
        return false;
    }
    Run.Program = &Program;
    Run.ArgCnt = Command.Names;
    Run.Args = argv + 1;
    CtrlCnt = 0;
    PointCnt = 0;
    char Shown[4 * MaxName + 1]; // the word refused, as the message shows it
    if (Command.Unknown != nullptr)
        Set_Failure("%s: unknown option %s; see %s --help", Program.Name,
                    Shown_Name(Shown, sizeof Shown, Command.Unknown), Program.Name);
    else if (Command.Names > 2)
        Set_Failure("%s: more than two names (%s is the third); see %s --help", Program.Name,
                    Shown_Name(Shown, sizeof Shown, Run.Args[2]), Program.Name);
    else if (Command_Line_Fits())
        return true;
    Status = End_Run();
    return false;
}

NameResult Copy_Name(char (&Name)[MaxName], const char *Arg)
{
    size_t Len = strlen(Arg);
    if (Len >= sizeof Name)
        return NameTooLong;
    memcpy(Name, Arg, Len + 1);
    return NameOk;
}

NameResult Typed_Name(char (&Name)[MaxName], const char *Prompt)
{
    memset(Name, 0, sizeof Name);
    fputs(Prompt, stdout);
    fflush(stdout);
    NameResult r;
    if (Console_Input()) {
        r = Console_Read_Name(Name, sizeof Name);
        if (r == NameUnread)
            Run.ConsoleErrno = EIO;
    } else {
        r = Read_Name_Bytes(Name, sizeof Name, Run.ConsoleErrno);
    }
    fputs("\n\n", stdout);
    fflush(stdout);
    return r;
}

bool Open_Files()
{
    if (!Name_Usable(Run.InputName, "Opening Input"))
        return false;
    InFile = fopen(InputFileName, "r");
    if (InFile == nullptr) {
        Set_Failure("Opening Input: %s", strerror(errno));
        return false;
    }
    if (!Name_Usable(Run.OutputName, "Opening Output"))
        return false;
    return Open_Output(OutputFileName, Run.Program->Is_Ours, Run.Program->Foreign, InFile);
}

bool Read_Stage()
{
    InputIncludeTest = Run.Program != nullptr ? Run.Program->Is_Include : nullptr;
    Read_Input();
    fclose(InFile);
    InFile = nullptr;
    return FailText[0] == '\0';
}

bool Generate_Stage()
{
    Hermite3D();
    return FailText[0] == '\0';
}

bool Start_Output_File()
{
    OutFile = Start_Writing();
    return OutFile != nullptr;
}

void Write_Include()
{
    Start_Output();
    const int16_t Frames = PointCnt; // read once: the writer does not change it
    for (int16_t k = 0; k < Frames; k++)
        Write_Output(VPoints[k], k);
    End_Output();
}

int End_Run()
{
    if (FailText[0] == '\0' && Commit_Output())
        return Console_Finish(1, OutputFileName);
    Abandon_Output(Run.Program->Write_Failed);
    fprintf(stderr, "%s\n", FailText);
    return Console_Finish(0, OutputFileName);
}

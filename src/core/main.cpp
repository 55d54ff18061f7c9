// tragora: reads a file of control points, interpolates a cubic Hermite path
// through them with one position per frame, and writes a POV-Ray include file
// that declares HERMITE_VEC for the frame in HERMITE_FRAME.
//
//   tragora [control-point-file [include-file]]
//
// Missing names are asked for on the console.  The exit status is 1 for a
// complete run and 0 for a failed one; a failure is one line on stderr.
//
// A failed run never destroys a file that is not an include file of this
// tool: the include file is opened without emptying it, and emptied only
// when the path is ready to be written.  When the run fails, it is emptied
// (so that no scene renders a stale path) only if it was new, empty or an
// include file of this tool; any other file is left as it was.
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#if !defined(S_ISREG) // MSVC
#define S_ISREG(m) (((m) & S_IFMT) == S_IFREG)
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../input/reader.h"
#include "../output/writer.h"
#include "../path/hermite.h"
#include "console.h"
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

bool OutRegular;  // the include file is a regular file, not a pipe or device
bool OutReplaceable; // it was new, empty or an include file of this tool
bool OutStarted;  // it has been emptied for writing the path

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

// True when OutputFileName is the file open as InFile, under any name or
// link: opening it for writing would empty the control points before reading.
#if defined(_WIN32)
// Windows has no inode numbers in stat; a file is known by its volume and
// file index instead.
bool Same_File()
{
    BY_HANDLE_FILE_INFORMATION In, Out;
    HANDLE Input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(InFile)));
    HANDLE Output = CreateFileA(OutputFileName, 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Output == INVALID_HANDLE_VALUE)
        return false;
    bool Same = GetFileInformationByHandle(Input, &In) &&
                GetFileInformationByHandle(Output, &Out) &&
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

// True when the file Name begins with the header line of this tool's include
// files; false when it does not or cannot be read.
bool Is_Our_Include(const char *Name)
{
    static const char Header[] = "// Tragora ";
    FILE *f = fopen(Name, "r");
    if (f == nullptr)
        return false;
    char Start[sizeof Header - 1];
    size_t n = fread(Start, 1, sizeof Start, f);
    fclose(f);
    return n == sizeof Start && memcmp(Start, Header, sizeof Start) == 0;
}

// Opens the include file.  A regular file (or a new one) is opened for
// appending, which leaves what it holds alone until Start_Writing empties
// it; pipes and devices are opened for writing at once.
bool Open_Output()
{
    struct stat st;
    bool Exists = stat(OutputFileName, &st) == 0;
    OutRegular = !Exists || S_ISREG(st.st_mode);
    OutReplaceable = !Exists || (OutRegular && (st.st_size == 0 || Is_Our_Include(OutputFileName)));
    OutStarted = !OutRegular;
    OutFile = fopen(OutputFileName, OutRegular ? "a" : "w");
    if (OutFile == nullptr) {
        Set_Failure("Opening Output: %s", strerror(errno));
        return false;
    }
    return true;
}

// Empties the include file for the path about to be written.
bool Start_Writing()
{
    if (OutStarted)
        return true;
    OutStarted = true;
    OutFile = freopen(OutputFileName, "w", OutFile);
    if (OutFile == nullptr) {
        Set_Failure("Writing Output: %s", strerror(errno));
        return false;
    }
    return true;
}

// After a failure: closes the include file, and empties it when it may be
// emptied (see the top of this file) and is not empty already.
void Abandon_Output()
{
    if (OutFile != nullptr)
        fclose(OutFile);
    OutFile = nullptr;
    if (OutRegular && (OutStarted || OutReplaceable)) {
        FILE *f = fopen(OutputFileName, "w");
        if (f != nullptr)
            fclose(f);
    }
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
    if (Same_File()) {
        Set_Failure("Opening Output: same file as the input, which it would empty");
        return false;
    }
    return Open_Output();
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
    if (FailText[0] != '\0' || !Start_Writing())
        return false;
    Start_Output();
    for (int16_t k = 0; k < PointCnt; k++)
        Write_Output(VPoints[k], k);
    End_Output();
    if (FailText[0] == '\0' && fflush(OutFile) != 0)
        Set_Failure("Writing Output: %s", strerror(errno));
    if (FailText[0] != '\0')
        return false;
    int Closed = fclose(OutFile);
    OutFile = nullptr;
    if (Closed != 0) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    return true;
}

// Makes sure that descriptors 0, 1 and 2 are open, on the null device where
// they were closed, so that no file the run opens becomes standard error.
void Open_Standard_Streams()
{
#if !defined(_WIN32)
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            _exit(0); // cannot even report it: a failed run
#endif
}

// Ends a run with Status, after the console's closing line where the run
// has a console window of its own.
int Finish(int Status)
{
    Console_Finish(Status == 1, OutputFileName);
    return Status;
}

} // namespace

int main(int argc, char **argv)
{
    Open_Standard_Streams();
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(Usage, stdout);
        return fflush(stdout) == 0 ? 1 : 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fputs("tragora " TRAGORA_VERSION "\n", stdout);
        return fflush(stdout) == 0 ? 1 : 0;
    }
    CtrlCnt = 0;
    PointCnt = 0;
    if (!Command_Line_Fits()) {
        fprintf(stderr, "%s\n", FailText);
        return Finish(0);
    }
    InputName = argc >= 2 ? Copy_Name(InputFileName, argv[1])
                          : Typed_Name(InputFileName, "Enter Input Filename:");
    OutputName = argc >= 3 ? Copy_Name(OutputFileName, argv[2])
                           : Typed_Name(OutputFileName, "Enter Output filename:");
    if (!Open_Files()) {
        fprintf(stderr, "%s\n", FailText);
        return Finish(0);
    }
    if (!Run_Stages()) {
        Abandon_Output();
        fprintf(stderr, "%s\n", FailText);
        return Finish(0);
    }
    return Finish(1);
}

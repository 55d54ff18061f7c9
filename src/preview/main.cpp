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
#include <sys/stat.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#if !defined(S_ISREG) // MSVC
#define S_ISREG(m) (((m) & S_IFMT) == S_IFREG)
#define S_ISDIR(m) (((m) & S_IFMT) == S_IFDIR)
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "../input/reader.h"
#include "../path/hermite.h"
#include "../core/records.h"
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

// --- The scene file: opening, committing and abandoning it. ---
//
// A scene is written to a temporary file beside it and renamed over it when
// complete.  The name may hold nothing yet, an empty file or a preview scene
// of this program; any other file is refused before anything is written.
// After a failure the temporary file is removed and a scene that was there
// is emptied, as tragora empties its include file, so that no stale path is
// rendered.

char TempName[MaxName + 32];
volatile sig_atomic_t TempMade; // TempName exists and is ours to remove
bool OutExisted;                // OutputFileName held an empty file or a scene

// Removes the temporary file on an interrupt, then dies of the signal.
extern "C" void On_Signal(int Sig)
{
    if (TempMade)
#if defined(_WIN32)
        _unlink(TempName);
#else
        unlink(TempName);
#endif
    signal(Sig, SIG_DFL);
    raise(Sig);
}

// Has On_Signal catch Sig, unless the run was started with Sig ignored (as
// nohup and the shell's background jobs start it).
void Catch(int Sig)
{
    if (signal(Sig, On_Signal) == SIG_IGN)
        signal(Sig, SIG_IGN);
}

// Shows a name in a message: bytes that are not printable ASCII become '?'.
const char *Shown(const char *Name)
{
    static char Text[MaxName];
    size_t n = 0;
    for (; Name[n] != '\0' && n < sizeof Text - 1; n++) {
        unsigned char c = static_cast<unsigned char>(Name[n]);
        Text[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    Text[n] = '\0';
    return Text;
}

// True when OutputFileName may be replaced: it does not exist, or is an
// empty file or a preview scene.  Otherwise false with FailText set.
bool Scene_Replaceable()
{
    struct stat st;
    OutExisted = false;
    if (stat(OutputFileName, &st) != 0) {
        if (errno == ENOENT)
            return true; // a new name
        Set_Failure("Opening Output: %s", strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        Set_Failure("Opening Output: %s", strerror(EISDIR));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        Set_Failure("Opening Output: %s is not a preview scene; remove it or choose another name",
                    Shown(OutputFileName));
        return false;
    }
    char Start[sizeof SceneMark];
    size_t n = 0;
    if (st.st_size > 0) {
        FILE *f = fopen(OutputFileName, "rb");
        if (f == nullptr) {
            Set_Failure("Opening Output: %s", strerror(errno));
            return false;
        }
        n = fread(Start, 1, sizeof Start, f);
        fclose(f);
        if (!Is_Preview_Scene(Start, n)) {
            Set_Failure("Opening Output: %s is not a preview scene; remove it or choose another "
                        "name",
                        Shown(OutputFileName));
            return false;
        }
    }
    OutExisted = true;
    return true;
}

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

// Creates the temporary file TempName, new, beside the scene (a short name
// of its own, so that it fits wherever the scene's name does), as OutFile.
bool Create_Temp()
{
#if defined(_WIN32)
    int Pid = _getpid();
#else
    int Pid = static_cast<int>(getpid());
#endif
    for (int Try = 0; Try < 100; Try++) {
        snprintf(TempName, sizeof TempName, "%.*s.tragora-preview-%d-%d.tmp",
                 static_cast<int>(Folder_Length(OutputFileName)), OutputFileName, Pid, Try);
#if defined(_WIN32)
        int fd = _open(TempName, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
#else
        int fd = open(TempName, O_WRONLY | O_CREAT | O_EXCL, 0666);
#endif
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        TempMade = 1;
#if defined(_WIN32)
        OutFile = _fdopen(fd, "w");
#else
        OutFile = fdopen(fd, "w");
#endif
        if (OutFile == nullptr)
            break;
        return true;
    }
    Set_Failure("Opening Output: %s", strerror(errno));
    return false;
}

// Opens the scene for writing: refuses a file that is not a scene, then
// creates the temporary file, which an interrupt from then on removes;
// false with FailText set.
bool Open_Scene()
{
    if (!Scene_Replaceable())
        return false;
    Catch(SIGINT);
    Catch(SIGTERM);
#if !defined(_WIN32)
    Catch(SIGHUP);
#endif
    return Create_Temp();
}

// Puts the scene in place: flushes and closes the temporary file and renames
// it over the scene's name; false with FailText set.
bool Commit_Scene()
{
    if (FailText[0] == '\0' && fflush(OutFile) != 0)
        Set_Failure("Writing Output: %s", strerror(errno));
    int Closed = fclose(OutFile);
    OutFile = nullptr;
    if (FailText[0] == '\0' && Closed != 0)
        Set_Failure("Closing Output: %s", strerror(errno));
    if (FailText[0] != '\0')
        return false;
#if defined(_WIN32)
    if (!MoveFileExA(TempName, OutputFileName, MOVEFILE_REPLACE_EXISTING)) {
        Set_Failure("Writing Output: cannot replace %s (Windows error %lu)",
                    Shown(OutputFileName), static_cast<unsigned long>(GetLastError()));
        return false;
    }
#else
    if (rename(TempName, OutputFileName) != 0) {
        Set_Failure("Writing Output: %s", strerror(errno));
        return false;
    }
#endif
    TempMade = 0;
    return true;
}

// After a failure: removes the temporary file and empties a scene that was
// there before.
void Abandon_Scene()
{
    if (OutFile != nullptr)
        fclose(OutFile);
    OutFile = nullptr;
    if (TempMade)
        remove(TempName);
    TempMade = 0;
    if (OutExisted) {
        FILE *f = fopen(OutputFileName, "w");
        if (f != nullptr)
            fclose(f);
    }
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
    return Open_Scene();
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
    Find_Key_Frames();
    if (FailText[0] != '\0')
        return false;
    Write_Scene(InputFileName, OutputFileName);
    return Commit_Scene();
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

} // namespace

int main(int argc, char **argv)
{
    Open_Standard_Streams();
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(Usage, stdout);
        return fflush(stdout) == 0 ? 1 : 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fputs("tragora-preview " TRAGORA_VERSION "\n", stdout);
        return fflush(stdout) == 0 ? 1 : 0;
    }
    if (argc < 2) {
        fputs("usage: tragora-preview control-point-file [scene-file]\n", stderr);
        return 0;
    }
    CtrlCnt = 0;
    PointCnt = 0;
    if (!Open_Files(argc, argv)) {
        fprintf(stderr, "%s\n", FailText);
        return 0;
    }
    if (!Run_Stages()) {
        Abandon_Scene();
        fprintf(stderr, "%s\n", FailText);
        return 0;
    }
    return 1;
}

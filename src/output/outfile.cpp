// The output file from opening to commit or abandon; see outfile.h.
//
// The three ways an output is written:
//   OutReplace  a regular file, or a new name: the new contents go to a
//               hidden file in the same directory, which is renamed over the
//               old one when complete.  An existing file stays open from the
//               start, so that a failed run empties that very file, whatever
//               its name has come to mean meanwhile.
//   OutInPlace  a regular file whose directory refuses a new file, or whose
//               owner, group or other names (hard links) a new file could not
//               keep: emptied and written through the descriptor opened at
//               the start.
//   OutDirect   anything else (a pipe, a device, /dev/stdout): opened once
//               for writing and written as a stream.
// 64-bit file sizes, inode numbers and directory offsets on 32-bit systems
// too, where stat would otherwise fail on a file system with large ones.
// Nothing of this file's interface depends on them.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif
#include "outfile.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "../core/records.h"

namespace {

const int MaxPath = 4096; // a name with its links followed, or the new file's

enum OutModeTyp { OutDirect, OutReplace, OutInPlace };

// What the output name leads to.
enum TargetTyp { TargetNew, TargetRegular, TargetOther, TargetFailed };

OutModeTyp OutMode;
const char *ShownName; // the output name as given, for messages
char Target[MaxPath];  // the file replaced: the output name, its links followed
char TempName[MaxPath]; // the new file while it is written
volatile sig_atomic_t TempMade; // TempName exists and is the run's to remove
bool Existed;   // Target existed; it is held open until the end
bool WasEmpty;  // ... and was empty
bool Readable;  // ... and can be read
bool Linked;    // ... and has other names (hard links)
FILE *Stream;   // what the program writes to
OwnFileTest OursTest; // what may be written over
const char *OursKind; // ... in words
char Probe[OutProbeSize]; // the start of an existing file

// Records the failure of opening the output and lets go of what is open.
bool Fail_Open(int Err);

// Adds a further failure (of cleaning up) to the one recorded.
void Add_Failure(const char *fmt, ...)
{
    size_t Len = strlen(FailText);
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(FailText + Len, sizeof FailText - Len, fmt, ap);
    va_end(ap);
}

// Writes the new file's name from Target: a hidden name in the same
// directory, ending in six characters for Fill_Temp_Name to choose.
bool Temp_Template()
{
    size_t DirLen = 0;
    for (size_t i = 0; Target[i] != '\0'; i++)
        if (Target[i] == '/'
#if defined(_WIN32)
            || Target[i] == '\\' || Target[i] == ':'
#endif
        )
            DirLen = i + 1;
    const char *Base = Target + DirLen;
    size_t BaseLen = strlen(Base);
    if (BaseLen > 100) { // room for the suffix in a name of 255 bytes
        BaseLen = 100;
        while (BaseLen > 0 && (static_cast<unsigned char>(Base[BaseLen]) & 0xC0) == 0x80)
            BaseLen--; // not inside a UTF-8 character
    }
    static const char Suffix[] = ".XXXXXX";
    if (DirLen + 1 + BaseLen + sizeof Suffix > sizeof TempName) {
        errno = ENAMETOOLONG;
        return false;
    }
    char *p = TempName;
    memcpy(p, Target, DirLen);
    p += DirLen;
    *p++ = '.';
    memcpy(p, Base, BaseLen);
    memcpy(p + BaseLen, Suffix, sizeof Suffix);
    return true;
}

// Chooses the last six characters of TempName for attempt Try: the file is
// created only if no file has the name, so the choice needs to differ
// between runs (the stack's address, which the system places at random,
// and Mix) only to spare attempts.
void Fill_Temp_Name(unsigned Try, unsigned long Mix)
{
    int Local = 0;
    unsigned long v = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&Local) >> 4) ^ Mix;
    v = v * 2654435761u + Try * 40503u;
    char *Fill = TempName + strlen(TempName) - 6;
    for (int i = 0; i < 6; i++, v /= 36)
        Fill[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
}

const unsigned MaxTempTries = 1000;

#if defined(_WIN32)

HANDLE Existing = INVALID_HANDLE_VALUE; // the existing file
BY_HANDLE_FILE_INFORMATION ExistingInfo; // ... and how it is known
HANDLE TempHandle = INVALID_HANDLE_VALUE; // the new file, until it is a stream

// The errno value nearest to a Windows error, for its text.
int Errno_Of(DWORD Err)
{
    switch (Err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    default: return EIO;
    }
}

// True when Name is the file open as Input, under any name or link: Windows
// has no inode numbers in stat, so a file is known by its volume and index.
bool Same_File(const char *Name, FILE *Input)
{
    if (Input == nullptr)
        return false;
    BY_HANDLE_FILE_INFORMATION In, Out;
    HANDLE InHandle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Input)));
    HANDLE OutHandle = CreateFileA(Name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (OutHandle == INVALID_HANDLE_VALUE)
        return false;
    bool Same = GetFileInformationByHandle(InHandle, &In) &&
                GetFileInformationByHandle(OutHandle, &Out) &&
                In.dwVolumeSerialNumber == Out.dwVolumeSerialNumber &&
                In.nFileIndexHigh == Out.nFileIndexHigh && In.nFileIndexLow == Out.nFileIndexLow;
    CloseHandle(OutHandle);
    return Same;
}

// Opens what Name leads to (links are not followed on Windows) and tells
// what it is; errno is set when it fails.
TargetTyp Find_Target(const char *Name)
{
    if (strlen(Name) >= sizeof Target) {
        errno = ENAMETOOLONG;
        return TargetFailed;
    }
    strcpy(Target, Name);
    Existing = CreateFileA(Target, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Existing == INVALID_HANDLE_VALUE) {
        DWORD Err = GetLastError();
        if (Err == ERROR_FILE_NOT_FOUND)
            return TargetNew;
        // The C library's open, which empties nothing, gives its reason.
        FILE *f = fopen(Name, "r+");
        errno = f != nullptr ? Errno_Of(Err) : errno;
        if (f != nullptr)
            fclose(f);
        return TargetFailed;
    }
    BY_HANDLE_FILE_INFORMATION &Info = ExistingInfo;
    LARGE_INTEGER Size;
    if (GetFileType(Existing) != FILE_TYPE_DISK) {
        CloseHandle(Existing);
        Existing = INVALID_HANDLE_VALUE;
        return TargetOther;
    }
    if (!GetFileInformationByHandle(Existing, &Info) || !GetFileSizeEx(Existing, &Size)) {
        errno = Errno_Of(GetLastError());
        return TargetFailed;
    }
    Existed = true;
    Readable = true;
    WasEmpty = Size.QuadPart == 0;
    Linked = Info.nNumberOfLinks > 1;
    return TargetRegular;
}

// Reads the start of the existing file into Probe; -1 with errno set.
long Read_Start()
{
    DWORD Got = 0, n;
    while (Got < sizeof Probe) {
        if (!ReadFile(Existing, Probe + Got, static_cast<DWORD>(sizeof Probe - Got), &n, nullptr)) {
            errno = Errno_Of(GetLastError());
            return -1;
        }
        if (n == 0)
            break;
        Got += n;
    }
    return static_cast<long>(Got);
}

// Ends the run as Ctrl-C or closing the console would, without the new file:
// it was opened for deleting, so it goes when the process ends.
BOOL WINAPI Remove_Temp_On_Ctrl(DWORD)
{
    if (TempMade)
        DeleteFileA(TempName);
    return FALSE;
}

// Creates the new file beside Target; errno set when it cannot be.
bool Make_Temp()
{
    if (!Temp_Template())
        return false;
    static bool Handler;
    if (!Handler)
        Handler = SetConsoleCtrlHandler(Remove_Temp_On_Ctrl, TRUE) != 0;
    unsigned long Mix = GetCurrentProcessId() ^ GetTickCount();
    for (unsigned Try = 0; Try < MaxTempTries; Try++) {
        Fill_Temp_Name(Try, Mix);
        TempHandle = CreateFileA(TempName, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (TempHandle != INVALID_HANDLE_VALUE)
            break;
        if (GetLastError() != ERROR_FILE_EXISTS) {
            errno = Errno_Of(GetLastError());
            return false;
        }
    }
    if (TempHandle == INVALID_HANDLE_VALUE) {
        errno = EEXIST;
        return false;
    }
    TempMade = 1;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(TempHandle), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(TempHandle);
        TempHandle = INVALID_HANDLE_VALUE;
        return false;
    }
    TempHandle = INVALID_HANDLE_VALUE; // the stream owns it now
    Stream = _fdopen(fd, "wt");
    if (Stream == nullptr)
        _close(fd);
    return Stream != nullptr;
}

// A stream that writes the existing file itself, on a handle of its own.
bool Stream_In_Place()
{
    HANDLE Copy;
    if (!DuplicateHandle(GetCurrentProcess(), Existing, GetCurrentProcess(), &Copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        errno = Errno_Of(GetLastError());
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(Copy), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(Copy);
        return false;
    }
    Stream = _fdopen(fd, "wt");
    if (Stream == nullptr)
        _close(fd);
    return Stream != nullptr;
}

// Opens Target again when it is still the existing file (the handle opened
// at the start was closed to let the rename through); false otherwise.
bool Reopen_Existing()
{
    Existing = CreateFileA(Target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION Now;
    if (Existing != INVALID_HANDLE_VALUE && GetFileInformationByHandle(Existing, &Now) &&
        Now.dwVolumeSerialNumber == ExistingInfo.dwVolumeSerialNumber &&
        Now.nFileIndexHigh == ExistingInfo.nFileIndexHigh &&
        Now.nFileIndexLow == ExistingInfo.nFileIndexLow)
        return true;
    if (Existing != INVALID_HANDLE_VALUE)
        CloseHandle(Existing);
    Existing = INVALID_HANDLE_VALUE;
    return false;
}

// Empties the existing file through the handle opened at the start, or, when
// a failed rename had to close it, through a new handle on that same file
// (any other file now under the name is left alone).
bool Empty_Existing()
{
    if (Existing == INVALID_HANDLE_VALUE && !Reopen_Existing())
        return true;
    LARGE_INTEGER Zero;
    Zero.QuadPart = 0;
    if (!SetFilePointerEx(Existing, Zero, nullptr, FILE_BEGIN) || !SetEndOfFile(Existing)) {
        errno = Errno_Of(GetLastError());
        return false;
    }
    return true;
}

// Closes the existing file's handle.
bool Close_Existing()
{
    if (Existing == INVALID_HANDLE_VALUE)
        return true;
    bool Ok = CloseHandle(Existing) != 0;
    Existing = INVALID_HANDLE_VALUE;
    if (!Ok)
        errno = Errno_Of(GetLastError());
    return Ok;
}

// The name is not checked again on Windows before it is replaced.
bool Still_Replaceable() { return true; }

// Puts the complete new file in the old one's place, in one step.  Windows
// replaces no file that is open, so the existing file is let go of first.
bool Rename_Temp()
{
    if (Existing != INVALID_HANDLE_VALUE) {
        CloseHandle(Existing); // opened for reading and writing, but never written
        Existing = INVALID_HANDLE_VALUE;
    }
    // A reader (a scene, another run) that has the old file open without
    // sharing its deletion holds the rename off for a while: a few seconds'
    // tries.
    for (int Try = 0;; Try++) {
        if (MoveFileExA(TempName, Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            TempMade = 0;
            return true;
        }
        DWORD Err = GetLastError();
        if (Try == 40 || (Err != ERROR_ACCESS_DENIED && Err != ERROR_SHARING_VIOLATION)) {
            errno = Errno_Of(Err);
            return false;
        }
        Sleep(50);
    }
}

// Removes the new file, if there is one.
bool Remove_Temp()
{
    if (!TempMade)
        return true;
    TempMade = 0;
    if (DeleteFileA(TempName) || GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    errno = Errno_Of(GetLastError());
    return false;
}

// Puts the new file's contents on the disk before it replaces the old one,
// so that a crash or power cut cannot leave an empty include in its place.
bool Sync_Stream() { return _commit(_fileno(Stream)) == 0; }

// Keeps a size limit from ending the run: no such signal here.
void Ignore_Size_Limit() {}

#else // POSIX

int Existing = -1; // the existing file
struct stat ExistingStat;

// The signals whose default ends the run, after which no new file may stay.
const int CleanSignals[] = {SIGINT, SIGTERM, SIGHUP};

// True when Name is the file open as Input, under any name or link.
bool Same_File(const char *Name, FILE *Input)
{
    struct stat In, Out;
    if (Input == nullptr || fstat(fileno(Input), &In) != 0 || stat(Name, &Out) != 0)
        return false;
    return In.st_dev == Out.st_dev && In.st_ino == Out.st_ino;
}

// True when Text begins with Prefix (a loop: no library call to bind at
// start-up for so little).
template <size_t N> bool Begins(const char *Text, const char (&Prefix)[N])
{
    for (size_t i = 0; i + 1 < N; i++)
        if (Text[i] != Prefix[i])
            return false;
    return true;
}

// True for names of the system's own trees (/dev/stdout, /proc/self/fd/1),
// which are written as they are, whatever they lead to.
bool System_Name(const char *Path) { return Begins(Path, "/dev/") || Begins(Path, "/proc/"); }

// Follows Name's symbolic links into Target, so that a link stays a link and
// the file it leads to is replaced.  *System is set when a link leads into
// the system's trees.  False with errno set when the links cannot be
// followed.
bool Follow_Links(const char *Name, bool *System)
{
    *System = System_Name(Name);
    if (strlen(Name) >= sizeof Target) {
        errno = ENAMETOOLONG;
        return false;
    }
    strcpy(Target, Name);
    for (int Hops = 0;; Hops++) {
        struct stat st;
        if (lstat(Target, &st) != 0 || !S_ISLNK(st.st_mode))
            return true; // a new name, or the file itself (open reports the rest)
        if (Hops == 40) {
            errno = ELOOP;
            return false;
        }
        static char Link[MaxPath];
        ssize_t n = readlink(Target, Link, sizeof Link);
        if (n < 0)
            return false;
        if (n == sizeof Link) {
            errno = ENAMETOOLONG;
            return false;
        }
        Link[n] = '\0';
        char *Slash = strrchr(Target, '/');
        size_t DirLen = Link[0] == '/' || Slash == nullptr ? 0 : static_cast<size_t>(Slash + 1 - Target);
        if (DirLen + static_cast<size_t>(n) >= sizeof Target) {
            errno = ENAMETOOLONG;
            return false;
        }
        memcpy(Target + DirLen, Link, static_cast<size_t>(n) + 1);
        *System = *System || System_Name(Target);
    }
}

// Tells what Name leads to and opens an existing regular file for reading
// and writing (for writing only when it cannot be read); errno set when it
// fails.
TargetTyp Find_Target(const char *Name)
{
    bool System;
    if (!Follow_Links(Name, &System))
        return TargetFailed;
    size_t Len = strlen(Target);
    if (System || Len == 0 || Target[Len - 1] == '/')
        return TargetOther; // the system's, or no file name at all: fopen says
    if (stat(Target, &ExistingStat) != 0)
        return errno == ENOENT ? TargetNew : TargetFailed;
    if (!S_ISREG(ExistingStat.st_mode))
        return TargetOther;
    Existing = open(Target, O_RDWR | O_NOCTTY | O_CLOEXEC);
    Readable = Existing >= 0;
    if (!Readable && errno == EACCES)
        Existing = open(Target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (Existing < 0)
        return TargetFailed;
    if (fstat(Existing, &ExistingStat) != 0)
        return TargetFailed;
    if (!S_ISREG(ExistingStat.st_mode)) { // changed since the stat
        close(Existing);
        Existing = -1;
        return TargetOther;
    }
    Existed = true;
    WasEmpty = ExistingStat.st_size == 0;
    Linked = ExistingStat.st_nlink > 1;
    return TargetRegular;
}

// Reads the start of the file open as fd into Probe; -1 with errno set.
long Read_Start_Of(int fd)
{
    size_t Got = 0;
    while (Got < sizeof Probe) {
        ssize_t n = pread(fd, Probe + Got, sizeof Probe - Got, static_cast<off_t>(Got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        Got += static_cast<size_t>(n);
    }
    return static_cast<long>(Got);
}

// Reads the start of the existing file into Probe; -1 with errno set.
long Read_Start() { return Read_Start_Of(Existing); }

// Removes the new file and ends the run as the signal would have.  Only
// async-signal-safe calls: unlink on the name kept in a static buffer, and
// raise, which is held back until the handler returns and then takes the
// default action (the handler was reset on entry).
extern "C" void Remove_Temp_On_Signal(int Sig)
{
    if (TempMade)
        unlink(TempName);
    raise(Sig);
}

// Catches the signals that would leave the new file behind, except those
// the caller ignores (as nohup does).
void Catch_Signals()
{
    static bool Caught;
    if (Caught)
        return;
    Caught = true;
    for (int Sig : CleanSignals) {
        struct sigaction Old, New;
        if (sigaction(Sig, nullptr, &Old) != 0 || Old.sa_handler == SIG_IGN)
            continue;
        memset(&New, 0, sizeof New);
        New.sa_handler = Remove_Temp_On_Signal;
        New.sa_flags = SA_RESETHAND;
        sigfillset(&New.sa_mask);
        sigaction(Sig, &New, nullptr);
    }
}

// Holds back signals (those that remove the new file among them) while
// TempMade and the file itself change together; Release lets them through.
void Hold_Signals(sigset_t *Saved)
{
    sigset_t Set;
    sigfillset(&Set);
    sigprocmask(SIG_BLOCK, &Set, Saved);
}
void Release_Signals(const sigset_t *Saved) { sigprocmask(SIG_SETMASK, Saved, nullptr); }

// Gives the new file fd the old file's owner, group and permission bits (a
// file for a new name has its bits from the umask, or the folder's default
// ACL, already); false with errno set when they cannot be kept.
bool Match_Old_File(int fd)
{
    if (!Existed)
        return true;
    struct stat Now;
    if (fstat(fd, &Now) != 0)
        return false;
    if ((Now.st_uid != ExistingStat.st_uid || Now.st_gid != ExistingStat.st_gid) &&
        fchown(fd, ExistingStat.st_uid, ExistingStat.st_gid) != 0)
        return false;
    return fchmod(fd, ExistingStat.st_mode & 07777) == 0;
}

bool Remove_Temp();

// Creates the new file beside Target as a stream; errno set when it cannot.
bool Make_Temp()
{
    if (!Temp_Template())
        return false;
    Catch_Signals();
    int fd = -1;
    int Err = EEXIST;
    for (unsigned Try = 0; fd < 0 && Err == EEXIST && Try < MaxTempTries; Try++) {
        Fill_Temp_Name(Try, 0);
        sigset_t Saved;
        Hold_Signals(&Saved);
        fd = open(TempName, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        Err = errno;
        TempMade = fd >= 0;
        Release_Signals(&Saved);
    }
    if (fd < 0) {
        errno = Err;
        return false;
    }
    if (Match_Old_File(fd) && (Stream = fdopen(fd, "w")) != nullptr)
        return true;
    Err = errno;
    close(fd);
    Remove_Temp();
    errno = Err;
    return false;
}

// A stream that writes the existing file itself, on a descriptor of its own.
bool Stream_In_Place()
{
    int fd = dup(Existing);
    if (fd < 0)
        return false;
    Stream = fdopen(fd, "w");
    if (Stream == nullptr) {
        int Err = errno;
        close(fd);
        errno = Err;
    }
    return Stream != nullptr;
}

// Empties the existing file through the descriptor opened at the start.
bool Empty_Existing() { return ftruncate(Existing, 0) == 0; }

// Closes the existing file's descriptor.
bool Close_Existing()
{
    if (Existing < 0)
        return true;
    int Closed = close(Existing);
    Existing = -1;
    return Closed == 0;
}

// True when the name still leads to the file opened at the start, or to no
// file, or to one that may be written over (another run's include file, just
// put in place): the run may have waited long on its input.  errno is set
// when the name cannot be checked.
bool Still_Replaceable()
{
    struct stat Now;
    if (lstat(Target, &Now) != 0)
        return errno == ENOENT;
    if (Existed && Now.st_dev == ExistingStat.st_dev && Now.st_ino == ExistingStat.st_ino)
        return true;
    if (!S_ISREG(Now.st_mode))
        return false;
    if (Now.st_size == 0)
        return true;
    int fd = open(Target, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    long n = Read_Start_Of(fd);
    close(fd); // only read
    return n >= 0 && OursTest(Probe, static_cast<size_t>(n));
}

// Puts the complete new file in the old one's place, in one step.
bool Rename_Temp()
{
    sigset_t Saved;
    Hold_Signals(&Saved);
    bool Ok = rename(TempName, Target) == 0;
    int Err = errno;
    if (Ok)
        TempMade = 0;
    Release_Signals(&Saved);
    errno = Err;
    return Ok;
}

// Removes the new file, if there is one.
bool Remove_Temp()
{
    sigset_t Saved;
    Hold_Signals(&Saved);
    bool Ok = !TempMade || unlink(TempName) == 0 || errno == ENOENT;
    int Err = errno;
    TempMade = 0;
    Release_Signals(&Saved);
    errno = Err;
    return Ok;
}

// Puts the new file's contents on the disk before it replaces the old one,
// so that a crash or power cut cannot leave an empty include in its place;
// a delayed write error (a full disk) is reported here too.
bool Sync_Stream() { return fsync(fileno(Stream)) == 0; }

// A size limit (ulimit -f) makes a write fail instead of ending the run,
// so that the run cleans up and says so.
void Ignore_Size_Limit()
{
    struct sigaction Ignore;
    memset(&Ignore, 0, sizeof Ignore);
    Ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &Ignore, nullptr);
}

#endif

// Opens a pipe, device or other file that is not replaced but written as it
// is, once.
bool Open_Direct(const char *Name)
{
    OutMode = OutDirect;
    Stream = fopen(Name, "w");
    return Stream != nullptr || Fail_Open(errno);
}

// Lets go of what opening the output has opened or made so far.
void Let_Go()
{
    if (Stream != nullptr)
        fclose(Stream); // nothing of it was written
    Stream = nullptr;
    Remove_Temp();
    Close_Existing();
}

bool Fail_Open(int Err)
{
    Set_Failure("Opening Output: %s", strerror(Err));
    Let_Go();
    return false;
}

// Decides how an existing regular file is written, after checking that it
// may be written over at all.
bool Open_Existing(OwnFileTest Is_Ours, const char *Kind)
{
    if (!WasEmpty) {
        long n = Readable ? Read_Start() : -1;
        if (n < 0)
            return Fail_Open(Readable ? errno : EACCES);
        if (!Is_Ours(Probe, static_cast<size_t>(n))) {
            Let_Go();
            Set_Failure("Opening Output: %s is not %s; remove it or choose another name", ShownName,
                        Kind);
            return false;
        }
    }
    OutMode = OutReplace;
    if (!Linked && Make_Temp())
        return true;
    if (!Linked && errno != EACCES && errno != EPERM && errno != EROFS)
        return Fail_Open(errno);
    OutMode = OutInPlace; // the directory or the file's other names call for it
    return Stream_In_Place() || Fail_Open(errno);
}

} // namespace

bool Open_Output(const char *Name, OwnFileTest Is_Ours, const char *Kind, FILE *Input)
{
    Ignore_Size_Limit();
    ShownName = Name;
    OursTest = Is_Ours;
    OursKind = Kind;
    Stream = nullptr;
    Existed = WasEmpty = Readable = Linked = false;
    if (Same_File(Name, Input)) {
        Set_Failure("Opening Output: same file as the input, which it would empty");
        return false;
    }
    switch (Find_Target(Name)) {
    case TargetNew:
        OutMode = OutReplace;
        return Make_Temp() || Fail_Open(errno);
    case TargetRegular: return Open_Existing(Is_Ours, Kind);
    case TargetOther: return Open_Direct(Name);
    case TargetFailed: break;
    }
    return Fail_Open(errno);
}

FILE *Start_Writing()
{
    if (OutMode == OutInPlace && !WasEmpty) {
        if (!Empty_Existing()) {
            Set_Failure("Writing Output: %s", strerror(errno));
            return nullptr;
        }
    }
    return Stream;
}

bool Commit_Output()
{
    if (fflush(Stream) != 0 || (OutMode == OutReplace && !Sync_Stream())) {
        Set_Failure("Writing Output: %s", strerror(errno));
        return false;
    }
    int Closed = fclose(Stream);
    Stream = nullptr;
    if (Closed != 0) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    if (OutMode == OutReplace && !Still_Replaceable()) {
        Set_Failure("Replacing Output: %s was changed during the run and is not %s; it is left "
                    "as it is",
                    ShownName, OursKind);
        return false;
    }
    if (OutMode == OutReplace && !Rename_Temp()) {
        Set_Failure("Replacing Output: %s", strerror(errno));
        return false;
    }
    // The old file, replaced, is only let go of; written in place, it is the
    // output, and closing it is the last check of its writes.
    bool ClosedExisting = Close_Existing();
    if (!ClosedExisting && OutMode == OutInPlace) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    return true;
}

void Abandon_Output()
{
    if (Stream != nullptr)
        fclose(Stream); // what it holds is thrown away: its result tells nothing
    Stream = nullptr;
    if (!Remove_Temp())
        Add_Failure("; %s was not removed: %s", TempName, strerror(errno));
    if (Existed && (OutMode == OutInPlace || !WasEmpty) && !Empty_Existing())
        Add_Failure("; %s was not emptied: %s", ShownName, strerror(errno));
    if (!Close_Existing())
        Add_Failure("; closing %s: %s", ShownName, strerror(errno));
}

// The output file's steps on Windows; see outfile_platform.h.
#include "outfile_platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

const int MaxRenameTries = 40;
const DWORD MaxTransfer = 1u << 30; // bytes handed to one ReadFile or WriteFile
const DWORD RenamePause = 50; // milliseconds

// What this system's side knows of the output, from Open_Output on; a new
// record (Reset_System) is all that a refused or abandoned output leaves.
struct SystemRecTyp {
    HANDLE Existing = INVALID_HANDLE_VALUE;     // the existing file
    BY_HANDLE_FILE_INFORMATION ExistingInfo = {}; // ... and how it is known
    HANDLE TempHandle = INVALID_HANDLE_VALUE;   // the new file, until it is a stream
    bool Locked = false;                        // the existing file's lock is the run's
    HANDLE Source = INVALID_HANDLE_VALUE;       // what Put_In_Place copies
    bool SourceOwned = false;                   // ... opened for it (not the scratch's)
};
SystemRecTyp Sys;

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
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
    }
}

// Ends the run as Ctrl-C or closing the console would, without the new file:
// it was opened for deleting, so it goes when the process ends.
BOOL WINAPI Remove_Temp_On_Ctrl(DWORD)
{
    if (TempMade)
        DeleteFileA(TempName);
    return FALSE;
}


} // namespace

// BCryptGenRandom, looked up in the system folder's bcrypt.dll (so that
// no import library is needed and no other folder's DLL is taken); the tick
// count, the performance counter and the process id where it fails.
unsigned long long Random_Seed()
{
    typedef LONG(WINAPI * GenRandomFn)(void *, unsigned char *, ULONG, ULONG);
    const ULONG SystemPreferredRng = 2; // BCRYPT_USE_SYSTEM_PREFERRED_RNG
    unsigned long long Seed = 0;
    HMODULE Bcrypt = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    GenRandomFn Gen = Bcrypt != nullptr ? reinterpret_cast<GenRandomFn>(reinterpret_cast<void (*)()>(
                                              GetProcAddress(Bcrypt, "BCryptGenRandom")))
                                        : nullptr;
    if (Gen != nullptr &&
        Gen(nullptr, reinterpret_cast<unsigned char *>(&Seed), sizeof Seed, SystemPreferredRng) >= 0)
        return Seed;
    LARGE_INTEGER Counter;
    QueryPerformanceCounter(&Counter);
    return (static_cast<unsigned long long>(Counter.QuadPart) * GoldenGamma) ^
           GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << SeedPidShift);
}

size_t Folder_Length(const char *Name)
{
    size_t n = 0;
    for (size_t i = 0; Name[i] != '\0'; i++)
        if (Name[i] == '/' || Name[i] == '\\' || Name[i] == ':')
            n = i + 1;
    return n;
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
// what it is; errno is set when it fails.  A read-only file is refused, as
// Windows refuses its writing to every user (Permission denied), also where
// it opens (wine run as root), so that it is neither written nor replaced
// by a file without the attribute.
TargetTyp Find_Target(const char *Name)
{
    if (strlen(Name) >= sizeof Target) {
        errno = ENAMETOOLONG;
        return TargetFailed;
    }
    strcpy(Target, Name);
    Sys.Existing = CreateFileA(Target, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Sys.Existing == INVALID_HANDLE_VALUE) {
        DWORD Err = GetLastError();
        if (Err == ERROR_FILE_NOT_FOUND)
            return TargetNew;
        if (Err == ERROR_SHARING_VIOLATION)
            return TargetHeld; // open elsewhere without sharing its writing
        // The C library's open, which empties nothing, gives its reason.
        FILE *f = fopen(Name, "r+");
        errno = f != nullptr ? Errno_Of(Err) : errno;
        if (f != nullptr)
            fclose(f);
        return TargetFailed;
    }
    BY_HANDLE_FILE_INFORMATION &Info = Sys.ExistingInfo;
    LARGE_INTEGER Size;
    if (GetFileType(Sys.Existing) != FILE_TYPE_DISK) {
        CloseHandle(Sys.Existing);
        Sys.Existing = INVALID_HANDLE_VALUE;
        return TargetOther;
    }
    if (!GetFileInformationByHandle(Sys.Existing, &Info) || !GetFileSizeEx(Sys.Existing, &Size)) {
        errno = Errno_Of(GetLastError());
        return TargetFailed;
    }
    if (Info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return TargetFailed;
    }
    Output.Existed = true;
    Output.Readable = true;
    Output.WasEmpty = Size.QuadPart == 0;
    Output.Linked = Info.nNumberOfLinks > 1;
    return TargetRegular;
}

// Reads the start of the existing file into Probe, from its first byte
// whatever reads came before; -1 with errno set.
long Read_Start()
{
    DWORD Got = 0, n;
    while (Got < sizeof Probe) {
        OVERLAPPED At;
        memset(&At, 0, sizeof At);
        At.Offset = Got;
        if (!ReadFile(Sys.Existing, Probe + Got, static_cast<DWORD>(sizeof Probe - Got), &n, &At)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            errno = Errno_Of(GetLastError());
            return -1;
        }
        if (n == 0)
            break;
        Got += n;
    }
    return static_cast<long>(Got);
}

// Creates the new file beside Target; errno set when it cannot be.
bool Make_Temp()
{
    if (!Temp_Template())
        return false;
    static bool Handler;
    if (!Handler)
        Handler = SetConsoleCtrlHandler(Remove_Temp_On_Ctrl, TRUE) != 0;
    unsigned long long Seed = Random_Seed();
    for (unsigned Try = 0; Try < MaxTempTries; Try++) {
        Fill_Temp_Name(Try, Seed);
        Sys.TempHandle = CreateFileA(TempName, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Sys.TempHandle != INVALID_HANDLE_VALUE)
            break;
        if (GetLastError() != ERROR_FILE_EXISTS) {
            errno = Errno_Of(GetLastError());
            return false;
        }
    }
    if (Sys.TempHandle == INVALID_HANDLE_VALUE) {
        errno = EEXIST;
        return false;
    }
    TempMade = 1;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(Sys.TempHandle), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(Sys.TempHandle);
        Sys.TempHandle = INVALID_HANDLE_VALUE;
        return false;
    }
    Sys.TempHandle = INVALID_HANDLE_VALUE; // the stream owns it now
    Output.Stream = _fdopen(fd, "wt");
    if (Output.Stream == nullptr)
        _close(fd);
    return Output.Stream != nullptr;
}

// Empties the existing file through the handle opened at the start, or, when
// a failed rename had to close it, through a new handle on that same file
// (any other file now under the name is left alone).
bool Empty_Existing()
{
    if (Sys.Existing == INVALID_HANDLE_VALUE && !Reopen_Existing())
        return true;
    LARGE_INTEGER Zero;
    Zero.QuadPart = 0;
    if (!SetFilePointerEx(Sys.Existing, Zero, nullptr, FILE_BEGIN) || !SetEndOfFile(Sys.Existing)) {
        errno = Errno_Of(GetLastError());
        return false;
    }
    return true;
}

bool Cut_Existing(uint64_t Size)
{
    LARGE_INTEGER At;
    At.QuadPart = static_cast<LONGLONG>(Size);
    if (!SetFilePointerEx(Sys.Existing, At, nullptr, FILE_BEGIN) || !SetEndOfFile(Sys.Existing)) {
        errno = Errno_Of(GetLastError());
        return false;
    }
    return true;
}

// Closes the existing file's handle.
bool Close_Existing()
{
    Sys.Locked = false; // the lock goes with it
    if (Sys.Existing == INVALID_HANDLE_VALUE)
        return true;
    bool Ok = CloseHandle(Sys.Existing) != 0;
    Sys.Existing = INVALID_HANDLE_VALUE;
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
    if (Sys.Existing != INVALID_HANDLE_VALUE) {
        CloseHandle(Sys.Existing); // opened for reading and writing, but never written
        Sys.Existing = INVALID_HANDLE_VALUE;
        Sys.Locked = false;
    }
    // A reader (a scene, another run) that has the old file open without
    // sharing its deletion holds the rename off for a while: MaxRenameTries
    // tries RenamePause milliseconds apart, two seconds in all.
    for (int Try = 0;; Try++) {
        if (MoveFileExA(TempName, Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            TempMade = 0;
            return true;
        }
        DWORD Err = GetLastError();
        if (Try == MaxRenameTries || (Err != ERROR_ACCESS_DENIED && Err != ERROR_SHARING_VIOLATION)) {
            errno = Errno_Of(Err);
            return false;
        }
        Sleep(RenamePause);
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
bool Sync_Stream() { return _commit(_fileno(Output.Stream)) == 0; }

// Asks for the right to delete the file, which a handle opened without
// FILE_SHARE_DELETE (another program's fopen) refuses; the run's own handle
// shares it.
bool Held_Elsewhere()
{
    HANDLE Asked = CreateFileA(Target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (Asked != INVALID_HANDLE_VALUE) {
        CloseHandle(Asked);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// No such bits on Windows.
void Keep_Set_Id_Bits() {}

bool Must_Write_In_Place(int Err) { return Err == EACCES || Err == EPERM || Err == EROFS; }

// Keeps a size limit from ending the run: no such signal here.
void Ignore_Size_Limit() {}

bool Reopen_Existing()
{
    if (Sys.Existing != INVALID_HANDLE_VALUE)
        return true;
    Sys.Existing = CreateFileA(Target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION Now;
    if (Sys.Existing != INVALID_HANDLE_VALUE && GetFileInformationByHandle(Sys.Existing, &Now) &&
        Now.dwVolumeSerialNumber == Sys.ExistingInfo.dwVolumeSerialNumber &&
        Now.nFileIndexHigh == Sys.ExistingInfo.nFileIndexHigh &&
        Now.nFileIndexLow == Sys.ExistingInfo.nFileIndexLow)
        return true;
    if (Sys.Existing != INVALID_HANDLE_VALUE)
        CloseHandle(Sys.Existing);
    Sys.Existing = INVALID_HANDLE_VALUE;
    return false;
}

namespace {

// An OVERLAPPED that gives a synchronous handle's read or write its offset.
OVERLAPPED At_Offset(uint64_t Offset)
{
    OVERLAPPED o;
    memset(&o, 0, sizeof o);
    o.Offset = static_cast<DWORD>(Offset);
    o.OffsetHigh = static_cast<DWORD>(Offset >> 32);
    return o;
}

// Reads up to Size bytes of h at Offset, as Read_Existing_At does.
long Read_At(HANDLE h, char *Buf, size_t Size, uint64_t Offset)
{
    OVERLAPPED o = At_Offset(Offset);
    DWORD n = 0;
    DWORD Want = Size > MaxTransfer ? MaxTransfer : static_cast<DWORD>(Size);
    if (ReadFile(h, Buf, Want, &n, &o))
        return static_cast<long>(n);
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    errno = Errno_Of(GetLastError());
    return -1;
}

// The lock's byte: far beyond any file's end, so that it keeps no reader
// from the contents (Windows locks are mandatory).
const uint64_t LockOffset = uint64_t(1) << 62;

} // namespace

bool Stamp_Existing(FileStampRecTyp *Stamp)
{
    BY_HANDLE_FILE_INFORMATION Info;
    FILE_BASIC_INFO Basic;
    if (!GetFileInformationByHandle(Sys.Existing, &Info) ||
        !GetFileInformationByHandleEx(Sys.Existing, FileBasicInfo, &Basic, sizeof Basic)) {
        errno = Errno_Of(GetLastError());
        return false;
    }
    Stamp->Size = (static_cast<uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
    Stamp->Mtime = Basic.LastWriteTime.QuadPart; // in 100 ns
    Stamp->MtimeNs = 0;
    Stamp->Ctime = Basic.ChangeTime.QuadPart;
    Stamp->CtimeNs = 0;
    return true;
}

long Read_Existing_At(char *Buf, size_t Size, uint64_t Offset)
{
    return Read_At(Sys.Existing, Buf, Size, Offset);
}

bool Write_Existing_At(const char *Buf, size_t Size, uint64_t Offset)
{
    while (Size > 0) {
        OVERLAPPED o = At_Offset(Offset);
        DWORD n = 0;
        DWORD Want = Size > MaxTransfer ? MaxTransfer : static_cast<DWORD>(Size);
        if (!WriteFile(Sys.Existing, Buf, Want, &n, &o) || n == 0) {
            errno = Errno_Of(GetLastError());
            return false;
        }
        Buf += n;
        Size -= n;
        Offset += n;
    }
    return true;
}

bool Sync_Existing()
{
    if (FlushFileBuffers(Sys.Existing))
        return true;
    errno = Errno_Of(GetLastError());
    return false;
}

bool Name_Is_Existing()
{
    HANDLE h = CreateFileA(Target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION Now;
    bool Same = GetFileInformationByHandle(h, &Now) &&
                Now.dwVolumeSerialNumber == Sys.ExistingInfo.dwVolumeSerialNumber &&
                Now.nFileIndexHigh == Sys.ExistingInfo.nFileIndexHigh &&
                Now.nFileIndexLow == Sys.ExistingInfo.nFileIndexLow;
    CloseHandle(h);
    return Same;
}

bool Try_Lock_Existing()
{
    if (Sys.Locked)
        return true;
    OVERLAPPED o = At_Offset(LockOffset);
    Sys.Locked = LockFileEx(Sys.Existing, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o) != 0;
    if (!Sys.Locked)
        errno = GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING
                    ? EWOULDBLOCK
                    : Errno_Of(GetLastError());
    return Sys.Locked;
}

void Unlock_Existing()
{
    if (Sys.Locked && Sys.Existing != INVALID_HANDLE_VALUE) {
        OVERLAPPED o = At_Offset(LockOffset);
        UnlockFileEx(Sys.Existing, 0, 1, 0, &o);
    }
    Sys.Locked = false;
}

void Pause_Briefly() { Sleep(PauseMs); }

// A file in the temporary folder that goes when it is closed: the cache
// keeps so small a file in memory.
bool Make_Scratch()
{
    char Dir[MAX_PATH + 1], Name[MAX_PATH + 1];
    DWORD Len = GetTempPathA(sizeof Dir, Dir);
    if (Len == 0 || Len > sizeof Dir || GetTempFileNameA(Dir, "trg", 0, Name) == 0) {
        errno = Errno_Of(GetLastError());
        return false;
    }
    HANDLE h = CreateFileA(Name, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = Errno_Of(GetLastError());
        DeleteFileA(Name);
        return false;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_TEXT);
    if (fd < 0) {
        CloseHandle(h);
        return false;
    }
    Output.Stream = _fdopen(fd, "w+t");
    if (Output.Stream == nullptr)
        _close(fd);
    return Output.Stream != nullptr;
}

bool Open_Source(bool FromTemp)
{
    Sys.SourceOwned = FromTemp;
    Sys.Source = FromTemp ? CreateFileA(TempName, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                      : reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Output.Stream)));
    if (Sys.Source == INVALID_HANDLE_VALUE)
        errno = Errno_Of(GetLastError());
    return Sys.Source != INVALID_HANDLE_VALUE;
}

long Read_Source_At(char *Buf, size_t Size, uint64_t Offset)
{
    return Read_At(Sys.Source, Buf, Size, Offset);
}

void Close_Source()
{
    if (Sys.SourceOwned && Sys.Source != INVALID_HANDLE_VALUE)
        CloseHandle(Sys.Source); // only read
    Sys.Source = INVALID_HANDLE_VALUE;
    Sys.SourceOwned = false;
}

// Ctrl-C is ignored while a file is copied in place (there are no signals
// to hold back).
void Reset_System() { Sys = SystemRecTyp(); }

void Hold_All_Signals() { SetConsoleCtrlHandler(nullptr, TRUE); }
void Release_All_Signals() { SetConsoleCtrlHandler(nullptr, FALSE); }

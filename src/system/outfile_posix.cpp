// The output file's steps on POSIX systems; see outfile_platform.h.
//
// 64-bit file sizes, inode numbers and directory offsets on 32-bit systems
// too, where stat would otherwise fail on a file system with large ones.
// Nothing of this file's interface depends on them.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif
#include "outfile_platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif
#include <cstdlib>
#include <ctime>

namespace {

int Existing = -1; // the existing file
struct stat ExistingStat;

// The signals whose default ends the run, after which no new file may stay.
// SIGXFSZ is ignored instead (a size limit is a write failure), and the
// faults (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) keep their defaults, and
// the sanitizers' handlers: after a fault nothing more is run.
const int CleanSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
                            SIGUSR2, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF};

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
    if (!Output.Existed)
        return true;
    struct stat Now;
    if (fstat(fd, &Now) != 0)
        return false;
    if ((Now.st_uid != ExistingStat.st_uid || Now.st_gid != ExistingStat.st_gid) &&
        fchown(fd, ExistingStat.st_uid, ExistingStat.st_gid) != 0)
        return false;
    return fchmod(fd, ExistingStat.st_mode & 07777) == 0;
}

} // namespace

unsigned long long Random_Seed()
{
    unsigned long long Seed = 0;
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    arc4random_buf(&Seed, sizeof Seed);
    return Seed;
#else
#if defined(__linux__)
    if (getrandom(&Seed, sizeof Seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof Seed))
        return Seed;
#endif
    // No randomness (a kernel before 3.17, a filter): the time to the
    // nanosecond and the process id differ between runs all the same.
    struct timespec Now;
    clock_gettime(CLOCK_REALTIME, &Now);
    return (static_cast<unsigned long long>(Now.tv_sec) * 1000000000ull +
            static_cast<unsigned long long>(Now.tv_nsec)) ^
           (static_cast<unsigned long long>(getpid()) << 40);
#endif
}

// True when Name is the file open as Input, under any name or link.
bool Same_File(const char *Name, FILE *Input)
{
    struct stat In, Out;
    if (Input == nullptr || fstat(fileno(Input), &In) != 0 || stat(Name, &Out) != 0)
        return false;
    return In.st_dev == Out.st_dev && In.st_ino == Out.st_ino;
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
    Output.Readable = Existing >= 0;
    if (!Output.Readable && errno == EACCES)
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
    Output.Existed = true;
    Output.WasEmpty = ExistingStat.st_size == 0;
    Output.Linked = ExistingStat.st_nlink > 1;
    return TargetRegular;
}

// Reads the start of the existing file into Probe; -1 with errno set.
long Read_Start() { return Read_Start_Of(Existing); }

// Creates the new file beside Target as a stream; errno set when it cannot.
bool Make_Temp()
{
    if (!Temp_Template())
        return false;
    Catch_Signals();
    unsigned long long Seed = Random_Seed();
    int fd = -1;
    int Err = EEXIST;
    for (unsigned Try = 0; fd < 0 && Err == EEXIST && Try < MaxTempTries; Try++) {
        Fill_Temp_Name(Try, Seed);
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
    if (Match_Old_File(fd) && (Output.Stream = fdopen(fd, "w")) != nullptr)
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
    Output.Stream = fdopen(fd, "w");
    if (Output.Stream == nullptr) {
        int Err = errno;
        close(fd);
        errno = Err;
    }
    return Output.Stream != nullptr;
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
    if (Output.Existed && Now.st_dev == ExistingStat.st_dev && Now.st_ino == ExistingStat.st_ino)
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
    return n >= 0 && Output.OursTest(Probe, static_cast<size_t>(n));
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
bool Sync_Stream() { return fsync(fileno(Output.Stream)) == 0; }

// A size limit (ulimit -f) makes a write fail instead of ending the run,
// so that the run cleans up and says so.
void Ignore_Size_Limit()
{
    struct sigaction Ignore;
    memset(&Ignore, 0, sizeof Ignore);
    Ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &Ignore, nullptr);
}

// The output file's steps on POSIX systems; see outfile_platform.h.
//
// 64-bit file sizes, inode numbers and directory offsets on 32-bit systems
// too, where stat would otherwise fail on a file system with large ones.
// Nothing of this file's interface depends on them.
#if !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif
#include "outfile_platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif
#include <cstdlib>
#include <ctime>

namespace {

// The links followed before a name is refused with ELOOP: as many as the
// kernel follows.
const int MaxLinkHops = 40;

// Permission bits: all of them with the set-user-ID, set-group-ID and
// sticky bits; the read, write and execute bits alone; the two set-ID bits;
// a new file's before the umask (as fopen's), and one for its owner alone.
const mode_t ModeBits = S_ISUID | S_ISGID | S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;
const mode_t AccessBits = S_IRWXU | S_IRWXG | S_IRWXO;
const mode_t SetIdBits = S_ISUID | S_ISGID;
const mode_t NewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
const mode_t OwnerOnlyMode = S_IRUSR | S_IWUSR;

// A descriptor number with more digits is no descriptor.
const long MaxDescriptor = 100000000;

// The signals whose default ends the run, after which no new file may stay.
// SIGXFSZ is ignored instead (a size limit is a write failure), and the
// faults (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) keep their defaults, and
// the sanitizers' handlers: after a fault nothing more is run.
const int CleanSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
                            SIGUSR2, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF};

// What the walk of the output name's links found (Follow_Links).
struct WalkRecTyp {
    bool Exists = false;     // Target exists, and Found is what it is
    int Err = 0;             // ... or why it could not be looked at (ENOENT: a new name)
    struct stat Found;       // the file Target is (not a link)
    bool KernelOnly = false; // Target is a link of /proc that only the kernel can
                             // follow (a deleted file, a pipe): Found is what it
                             // leads to, which has no name to be replaced under
    int Descriptor = -1;     // >= 0: the name led through /proc/self/fd/N, this N
};

// What this system's side knows of the output, from Open_Output on; a new
// record (Reset_System) is all that a refused or abandoned output leaves.
struct SystemRecTyp {
    int Existing = -1;             // the existing file
    struct stat ExistingStat = {}; // ... as it was opened
    bool Locked = false;           // ... and its lock is the run's
    int Source = -1;               // what Put_In_Place copies
    bool SourceOwned = false;      // ... opened for it (not the scratch stream's)
    sigset_t HeldSignals = {};     // the mask before Hold_All_Signals
    WalkRecTyp Walk;               // what the walk of the name's links found
    // Set when the new file could not be given what the old one has that
    // says who may use it (Match_Old_File): the old one must be written in
    // place.
    bool MetadataLost = false;
};
SystemRecTyp Sys;

// The folder of Path (".", "/" or the part before the last slash) into Dir.
void Folder_Of(const char *Path, char (&Dir)[MaxPath])
{
    const char *Slash = strrchr(Path, '/');
    if (Slash == nullptr) {
        strcpy(Dir, ".");
        return;
    }
    size_t Len = Slash == Path ? 1 : static_cast<size_t>(Slash - Path);
    memcpy(Dir, Path, Len);
    Dir[Len] = '\0';
}

// True when the kernel protects links in sticky folders open to all
// (fs.protected_symlinks, on by default in Debian and most systems with
// systemd).  Where the setting cannot be read on Linux it is taken as on;
// other systems have no such protection.
bool Links_Protected()
{
#if defined(__linux__)
    static int Protected = -1;
    if (Protected < 0) {
        int fd = open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
        char c = '1';
        if (fd >= 0) {
            if (read(fd, &c, 1) != 1)
                c = '1';
            close(fd);
        }
        Protected = c != '0';
    }
    return Protected == 1;
#else
    return false;
#endif
}

// True when the kernel would refuse to follow the link Link at Path: with
// the protection on, a link in a sticky folder that anyone may write to is
// followed only when it is the running user's or the folder owner's.
bool Link_Refused(const char *Path, const struct stat &Link)
{
    if (Link.st_uid == geteuid() || !Links_Protected())
        return false;
    static char Dir[MaxPath];
    Folder_Of(Path, Dir);
    struct stat Parent;
    if (stat(Dir, &Parent) != 0)
        return false; // open reports it
    const mode_t OpenToAll = S_ISVTX | S_IWOTH;
    return (Parent.st_mode & OpenToAll) == OpenToAll && Parent.st_uid != Link.st_uid;
}

// True when the folder Dir is on /proc, whose links (/proc/self/fd/1,
// /proc/self/cwd) lead where their text need not say.
bool On_Proc(const char *Dir)
{
#if defined(__linux__)
    struct statfs Fs;
    const long ProcSuperMagic = 0x9fa0; // PROC_SUPER_MAGIC of <linux/magic.h>
    return statfs(Dir, &Fs) == 0 && Fs.f_type == ProcSuperMagic;
#else
    (void)Dir;
    return false;
#endif
}

// True when a and b are one file.
bool Same_Inode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor N of this process that the link Path in the folder Dir of
// /proc is (/proc/self/fd/N, /dev/fd/N, /proc/<pid>/fd/N), or -1.
int Own_Descriptor(const char *Path, const char *Dir)
{
    const char *Base = strrchr(Path, '/');
    Base = Base != nullptr ? Base + 1 : Path;
    long N = 0;
    for (const char *c = Base; *c != '\0'; c++) {
        if (*c < '0' || *c > '9' || N > MaxDescriptor)
            return -1;
        N = N * 10 + (*c - '0');
    }
    struct stat Folder, Own;
    if (*Base == '\0' || stat(Dir, &Folder) != 0)
        return -1;
    static const char *const OwnFolders[] = {"/proc/self/fd", "/proc/thread-self/fd"};
    for (const char *OwnFolder : OwnFolders)
        if (stat(OwnFolder, &Own) == 0 && Same_Inode(Own, Folder))
            return static_cast<int>(N);
    return -1;
}

// Follows the links of Name into Target, so that a link stays a link and
// the file it leads to is replaced, and fills Sys.Walk.  Links are followed as
// the kernel follows them (at most 40, and with its protection of sticky
// folders); a link of /proc whose text does not lead to what the link
// does (a pipe, a deleted file) ends the walk on the link itself.  False
// with errno set where the kernel would refuse the name.
bool Follow_Links(const char *Name)
{
    Sys.Walk = WalkRecTyp();
    if (strlen(Name) >= sizeof Target) {
        errno = ENAMETOOLONG;
        return false;
    }
    strcpy(Target, Name);
    for (int Hops = 0;; Hops++) {
        if (lstat(Target, &Sys.Walk.Found) != 0) {
            Sys.Walk.Err = errno; // a new name, or one that open reports
            return true;
        }
        Sys.Walk.Exists = !S_ISLNK(Sys.Walk.Found.st_mode);
        if (Sys.Walk.Exists)
            return true;
        if (Hops == MaxLinkHops) {
            errno = ELOOP;
            return false;
        }
        if (Link_Refused(Target, Sys.Walk.Found)) {
            errno = EACCES;
            return false;
        }
        static char Link[MaxPath], Dir[MaxPath];
        ssize_t n = readlink(Target, Link, sizeof Link);
        if (n < 0)
            return false;
        if (n == sizeof Link) {
            errno = ENAMETOOLONG;
            return false;
        }
        Link[n] = '\0';
        Folder_Of(Target, Dir);
        bool Proc = On_Proc(Dir);
        struct stat Object;
        if (Proc) {
            if (Sys.Walk.Descriptor < 0)
                Sys.Walk.Descriptor = Own_Descriptor(Target, Dir);
            if (stat(Target, &Object) != 0)
                return false;
        }
        char *Slash = strrchr(Target, '/');
        size_t DirLen = Link[0] == '/' || Slash == nullptr ? 0 : static_cast<size_t>(Slash + 1 - Target);
        struct stat Next;
        if (DirLen + static_cast<size_t>(n) >= sizeof Target) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (Proc) {
            static char Text[MaxPath];
            memcpy(Text, Target, DirLen);
            memcpy(Text + DirLen, Link, static_cast<size_t>(n) + 1);
            if (stat(Text, &Next) != 0 || !Same_Inode(Next, Object)) {
                Sys.Walk.Found = Object; // only the kernel's way leads there
                Sys.Walk.Exists = Sys.Walk.KernelOnly = true;
                return true;
            }
        }
        memcpy(Target + DirLen, Link, static_cast<size_t>(n) + 1);
    }
}

// The standard output or error that the walk arrived at (the same file,
// open for writing), or -1: the user redirected it on purpose, so it is
// written through that descriptor.
int Standard_Stream_Found()
{
    for (int fd = 1; fd <= 2; fd++) {
        struct stat St;
        int Flags = fcntl(fd, F_GETFL);
        if (Flags != -1 && (Flags & O_ACCMODE) != O_RDONLY && fstat(fd, &St) == 0 &&
            Same_Inode(St, Sys.Walk.Found))
            return fd;
    }
    return -1;
}

// Makes Output.Stream write to the open descriptor fd, or closes fd with
// errno kept when no stream can be had.
bool Stream_On(int fd)
{
    Output.Stream = fdopen(fd, "w");
    if (Output.Stream != nullptr)
        return true;
    int Err = errno;
    close(fd);
    errno = Err;
    return false;
}

// Makes Output.Stream write through a descriptor of its own on fd, so that
// an append stays an append; errno set when it cannot.
bool Stream_Through(int fd)
{
    int Copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return Copy >= 0 && Stream_On(Copy);
}

// Opens what the walk found, not a regular file (a FIFO, a device), for
// writing as it is: never emptied, never created, and only when it still is
// what the walk found.
bool Open_As_It_Is()
{
    int fd = open(Target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat Now;
    if (fd < 0)
        return false;
    if (fstat(fd, &Now) != 0 || !Same_Inode(Now, Sys.Walk.Found)) {
        close(fd);
        errno = EAGAIN; // changed since it was looked at
        return false;
    }
    return Stream_On(fd);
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


#if defined(__linux__)
// The names of the extended attributes of a file, and one's value: as large
// as Linux lets them be.
const size_t MaxXattr = 65536;
char OldNames[MaxXattr], NewNames[MaxXattr], OldValue[MaxXattr], NewValue[MaxXattr];

// True when the list of names List (Len bytes, each ended by a NUL) holds
// Name.
bool Listed(const char *List, ssize_t Len, const char *Name)
{
    for (ssize_t i = 0; i < Len; i += static_cast<ssize_t>(strlen(List + i)) + 1)
        if (strcmp(List + i, Name) == 0)
            return true;
    return false;
}
#endif

#if defined(__linux__)
// Gives the new file fd exactly the extended attributes of the existing
// file, its ACL (system.posix_acl_access) among them, as cp -a does: those
// that the new file has of its own (a folder's default ACL) are removed,
// and each of the old file's is set where it differs.  False with errno
// set when one cannot be read or set.
bool Copy_Attributes(int fd)
{
    ssize_t OldLen = flistxattr(Sys.Existing, OldNames, sizeof OldNames);
    if (OldLen < 0 && (errno == ENOTSUP || errno == ENOSYS))
        OldLen = 0; // a file system without them
    ssize_t NewLen = OldLen < 0 ? -1 : flistxattr(fd, NewNames, sizeof NewNames);
    if (NewLen < 0 && (errno == ENOTSUP || errno == ENOSYS))
        NewLen = 0;
    if (OldLen < 0 || NewLen < 0)
        return false;
    for (ssize_t i = 0; i < NewLen; i += static_cast<ssize_t>(strlen(NewNames + i)) + 1)
        if (!Listed(OldNames, OldLen, NewNames + i) && fremovexattr(fd, NewNames + i) != 0 &&
            errno != ENODATA)
            return false;
    for (ssize_t i = 0; i < OldLen; i += static_cast<ssize_t>(strlen(OldNames + i)) + 1) {
        const char *Name = OldNames + i;
        ssize_t n = fgetxattr(Sys.Existing, Name, OldValue, sizeof OldValue);
        if (n < 0)
            return false;
        ssize_t m = fgetxattr(fd, Name, NewValue, sizeof NewValue);
        if (m == n && memcmp(OldValue, NewValue, static_cast<size_t>(n)) == 0)
            continue; // the same already (a security label the system gave)
        if (fsetxattr(fd, Name, OldValue, static_cast<size_t>(n), 0) != 0)
            return false;
    }
    return true;
}
#else
// Extended attributes are kept on Linux only.
bool Copy_Attributes(int) { return true; }
#endif

// Gives the new file fd what the old file has that says who may use it: its
// owner and group, its permission bits, its ACL and other extended
// attributes (a file for a new name has its bits from the umask, or the
// folder's default ACL, already).  The set-user-ID and set-group-ID bits
// come last (Sync_Stream), as writing clears them.  False with errno set
// and Sys.MetadataLost when any cannot be kept.
bool Match_Old_File(int fd)
{
    if (!Output.Existed)
        return true;
    struct stat Now;
    bool Kept = fstat(fd, &Now) == 0 &&
                ((Now.st_uid == Sys.ExistingStat.st_uid && Now.st_gid == Sys.ExistingStat.st_gid) ||
                 fchown(fd, Sys.ExistingStat.st_uid, Sys.ExistingStat.st_gid) == 0) &&
                fchmod(fd, Sys.ExistingStat.st_mode & AccessBits) == 0 && Copy_Attributes(fd);
    Sys.MetadataLost = !Kept;
    return Kept;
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
    const unsigned long long NanosPerSecond = 1000000000ull;
    return (static_cast<unsigned long long>(Now.tv_sec) * NanosPerSecond +
            static_cast<unsigned long long>(Now.tv_nsec)) ^
           (static_cast<unsigned long long>(getpid()) << SeedPidShift);
#endif
}

size_t Folder_Length(const char *Name)
{
    size_t n = 0;
    for (size_t i = 0; Name[i] != '\0'; i++)
        if (Name[i] == '/')
            n = i + 1;
    return n;
}

// True when Name is the file open as Input, under any name or link.
bool Same_File(const char *Name, FILE *Input)
{
    struct stat In, Out;
    if (Input == nullptr || fstat(fileno(Input), &In) != 0 || stat(Name, &Out) != 0)
        return false;
    return In.st_dev == Out.st_dev && In.st_ino == Out.st_ino;
}

// Tells what Name leads to and opens it: an existing regular file for
// reading and writing (for writing only when it cannot be read), anything
// else as a stream, by what it is and not by how it is spelt.  errno set
// when it fails.
TargetTyp Find_Target(const char *Name)
{
    // The file may be swapped between the walk and the open: the walk is
    // done again until the file opened is the one it arrived at.
    for (int Try = 0; Try < 5; Try++) {
        if (!Follow_Links(Name))
            return TargetFailed;
        size_t Len = strlen(Target);
        if (Len == 0 || Target[Len - 1] == '/')
            return TargetOther; // no file name at all: fopen says what
        if (Sys.Walk.Descriptor >= 0) {
            int Flags = fcntl(Sys.Walk.Descriptor, F_GETFL);
            if (Flags == -1)
                return TargetFailed;
            if ((Flags & O_ACCMODE) == O_RDONLY) {
                errno = EBADF; // as a write to it would fail
                return TargetFailed;
            }
        }
        if (!Sys.Walk.Exists) {
            errno = Sys.Walk.Err;
            return errno == ENOENT ? TargetNew : TargetFailed;
        }
        int Std = Sys.Walk.Descriptor >= 0 && Sys.Walk.Descriptor <= 2 ? Sys.Walk.Descriptor
                                                                 : Standard_Stream_Found();
        if (Std >= 0)
            return Stream_Through(Std) ? TargetStream : TargetFailed;
        if (!S_ISREG(Sys.Walk.Found.st_mode)) {
            if (Open_As_It_Is())
                return TargetStream;
            if (errno == EAGAIN)
                continue;
            return TargetFailed;
        }
        int NoFollow = Sys.Walk.KernelOnly ? 0 : O_NOFOLLOW;
        Sys.Existing = open(Target, O_RDWR | O_NOCTTY | O_CLOEXEC | NoFollow);
        Output.Readable = Sys.Existing >= 0;
        if (!Output.Readable && errno == EACCES)
            Sys.Existing = open(Target, O_WRONLY | O_NOCTTY | O_CLOEXEC | NoFollow);
        if (Sys.Existing < 0 && errno == ELOOP && !Sys.Walk.KernelOnly)
            continue; // made a link since the walk
        if (Sys.Existing < 0 || fstat(Sys.Existing, &Sys.ExistingStat) != 0)
            return TargetFailed;
        if (!Same_Inode(Sys.ExistingStat, Sys.Walk.Found)) {
            close(Sys.Existing);
            Sys.Existing = -1;
            continue;
        }
        Output.Existed = true;
        Output.WasEmpty = Sys.ExistingStat.st_size == 0;
        // A file that only the kernel can reach has no name to rename the
        // new file over: it is written in place, as a file with other names.
        Output.Linked = Sys.ExistingStat.st_nlink > 1 || Sys.Walk.KernelOnly;
        return TargetRegular;
    }
    errno = EAGAIN;
    return TargetFailed;
}

// Reads the start of the existing file into Probe; -1 with errno set.
long Read_Start() { return Read_Start_Of(Sys.Existing); }

// Creates the new file beside Target as a stream; errno set when it cannot.
bool Make_Temp()
{
    if (!Temp_Template())
        return false;
    Catch_Signals();
    Sys.MetadataLost = false;
    unsigned long long Seed = Random_Seed();
    int fd = -1;
    int Err = EEXIST;
    for (unsigned Try = 0; fd < 0 && Err == EEXIST && Try < MaxTempTries; Try++) {
        Fill_Temp_Name(Try, Seed);
        sigset_t Saved;
        Hold_Signals(&Saved);
        // For an existing file, no one but the owner until its own
        // permissions are set.
        fd = open(TempName, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                  Output.Existed ? OwnerOnlyMode : NewFileMode);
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

// Empties the existing file through the descriptor opened at the start.
bool Empty_Existing() { return ftruncate(Sys.Existing, 0) == 0; }

bool Cut_Existing(uint64_t Size) { return ftruncate(Sys.Existing, static_cast<off_t>(Size)) == 0; }

// Closes the existing file's descriptor.
bool Close_Existing()
{
    Sys.Locked = false; // the lock goes with it
    if (Sys.Existing < 0)
        return true;
    int Closed = close(Sys.Existing);
    Sys.Existing = -1;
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
    if (Output.Existed && Now.st_dev == Sys.ExistingStat.st_dev && Now.st_ino == Sys.ExistingStat.st_ino)
        return true;
    if (!S_ISREG(Now.st_mode))
        return false;
    if (Now.st_size == 0)
        return true;
    int fd = open(Target, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    long n = Read_Start_Of(fd);
    bool Ours = n >= 0 && Is_Own_File(Output.OursTest, Probe, static_cast<size_t>(n));
    // Looked at without its lock, it may be another run's in the middle of
    // a write in place: it is looked at again once that run lets go of it.
    for (int Try = 0; !Ours && n >= 0 && Try < OutLockWait * PausesPerSecond; Try++) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR)) {
            n = Read_Start_Of(fd);
            Ours = n >= 0 && Is_Own_File(Output.OursTest, Probe, static_cast<size_t>(n));
            break;
        }
        Pause_Briefly();
    }
    close(fd); // only read; its lock goes with it
    return Ours;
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
// The old file's set-user-ID and set-group-ID bits are given to the new one
// first: set earlier, the writes of a run by the file's unprivileged owner
// would have cleared them.
bool Sync_Stream()
{
    int fd = fileno(Output.Stream);
    if (Output.Existed && (Sys.ExistingStat.st_mode & SetIdBits) != 0 &&
        fchmod(fd, Sys.ExistingStat.st_mode & ModeBits) != 0)
        return false;
    return fsync(fd) == 0;
}

void Keep_Set_Id_Bits()
{
    struct stat Now;
    if ((Sys.ExistingStat.st_mode & 06000) != 0 && fstat(Sys.Existing, &Now) == 0 &&
        (Now.st_mode & 07777) != (Sys.ExistingStat.st_mode & 07777))
        fchmod(Sys.Existing, Sys.ExistingStat.st_mode & 07777); // may be refused: the bits stay cleared
}

bool Held_Elsewhere() { return false; }

bool Must_Write_In_Place(int Err)
{
    return Sys.MetadataLost || Err == EACCES || Err == EPERM || Err == EROFS;
}

// A size limit (ulimit -f) makes a write fail instead of ending the run,
// so that the run cleans up and says so.
void Ignore_Size_Limit()
{
    struct sigaction Ignore;
    memset(&Ignore, 0, sizeof Ignore);
    Ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &Ignore, nullptr);
}

bool Stamp_Existing(FileStampRecTyp *Stamp)
{
    struct stat Now;
    if (fstat(Sys.Existing, &Now) != 0)
        return false;
    Stamp->Size = static_cast<uint64_t>(Now.st_size);
    Stamp->Mtime = static_cast<int64_t>(Now.st_mtim.tv_sec);
    Stamp->MtimeNs = static_cast<int64_t>(Now.st_mtim.tv_nsec);
    Stamp->Ctime = static_cast<int64_t>(Now.st_ctim.tv_sec);
    Stamp->CtimeNs = static_cast<int64_t>(Now.st_ctim.tv_nsec);
    return true;
}

namespace {

// Reads up to Size bytes of fd at Offset, as Read_Existing_At does.
long Read_At(int fd, char *Buf, size_t Size, uint64_t Offset)
{
    for (;;) {
        ssize_t n = pread(fd, Buf, Size, static_cast<off_t>(Offset));
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

} // namespace

long Read_Existing_At(char *Buf, size_t Size, uint64_t Offset)
{
    return Read_At(Sys.Existing, Buf, Size, Offset);
}

bool Write_Existing_At(const char *Buf, size_t Size, uint64_t Offset)
{
    while (Size > 0) {
        ssize_t n = pwrite(Sys.Existing, Buf, Size, static_cast<off_t>(Offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errno = n == 0 ? EIO : errno;
            return false;
        }
        Buf += n;
        Size -= static_cast<size_t>(n);
        Offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool Sync_Existing() { return fsync(Sys.Existing) == 0; }

bool Reopen_Existing()
{
    if (Sys.Existing >= 0)
        return true;
    Sys.Existing = open(Target, (Output.Readable ? O_RDWR : O_WRONLY) | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct stat Now;
    if (Sys.Existing >= 0 && fstat(Sys.Existing, &Now) == 0 && Now.st_dev == Sys.ExistingStat.st_dev &&
        Now.st_ino == Sys.ExistingStat.st_ino)
        return true;
    Close_Existing();
    return false;
}

bool Name_Is_Existing()
{
    struct stat Now;
    return lstat(Target, &Now) == 0 && Now.st_dev == Sys.ExistingStat.st_dev &&
           Now.st_ino == Sys.ExistingStat.st_ino;
}

// flock, not fcntl: a lock of the open file itself, which no other
// descriptor's close in this process lets go of.
bool Try_Lock_Existing()
{
    if (Sys.Locked)
        return true;
    int r;
    while ((r = flock(Sys.Existing, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    Sys.Locked = r == 0;
    return Sys.Locked;
}

void Unlock_Existing()
{
    if (Sys.Locked && Sys.Existing >= 0)
        flock(Sys.Existing, LOCK_UN);
    Sys.Locked = false;
}

void Pause_Briefly() { usleep(PauseMs * 1000); }

bool Make_Scratch()
{
    Output.Stream = tmpfile();
    return Output.Stream != nullptr;
}

bool Open_Source(bool FromTemp)
{
    Sys.SourceOwned = FromTemp;
    Sys.Source = FromTemp ? open(TempName, O_RDONLY | O_NOCTTY | O_CLOEXEC) : fileno(Output.Stream);
    return Sys.Source >= 0;
}

long Read_Source_At(char *Buf, size_t Size, uint64_t Offset)
{
    return Read_At(Sys.Source, Buf, Size, Offset);
}

void Close_Source()
{
    if (Sys.SourceOwned && Sys.Source >= 0)
        close(Sys.Source); // only read
    Sys.Source = -1;
    Sys.SourceOwned = false;
}

void Reset_System() { Sys = SystemRecTyp(); }

void Hold_All_Signals() { Hold_Signals(&Sys.HeldSignals); }
void Release_All_Signals() { Release_Signals(&Sys.HeldSignals); }

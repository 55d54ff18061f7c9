// Preloaded into tragora by a cli test, to fail one call on the output that
// a real file system can fail late, after every write has gone through:
//   TRAGORA_FAULT=fclose  fclose of a stream open for writing closes it and
//                         then reports EIO (NFS, a quota on the last write);
//   TRAGORA_FAULT=fsync   fsync reports EIO (a disk that fails to store the
//                         data, or a delayed allocation that finds no room);
//   TRAGORA_FAULT=close   close of a regular file open for writing closes it
//                         and then reports EIO;
// and, on the second write to a regular file with more than one name (an
// include file with a hard link, written in place):
//   TRAGORA_FAULT=nospace the write fails with ENOSPC;
//   TRAGORA_FAULT=kill    the process is killed (SIGKILL) before it writes;
//   TRAGORA_FAULT=term    SIGTERM is sent to the process, and it writes;
// and at any change of such a file:
//   TRAGORA_FAULT=kill_at the process is killed (SIGKILL) before its
//                         change number $TRAGORA_FAULT_AT (1 for the first)
//                         of the file, a write or a cut (ftruncate) alike;
// and to take away the system's randomness:
//   TRAGORA_FAULT=getrandom        getrandom fails with ENOSYS (a kernel
//                                  before 3.17, a seccomp filter);
//   TRAGORA_FAULT=getrandom_stuck  getrandom gives the same bytes every time.
// and to refuse an extended attribute or ACL to every file:
//   TRAGORA_FAULT=fsetxattr  fsetxattr fails with ENOTSUP (a namespace the
//                            file system or the user may not set).
// and to swap a file while the run looks at it:
//   TRAGORA_FAULT=swap    the first open for writing of $TRAGORA_SWAP_TO
//                         first puts $TRAGORA_SWAP_FROM in its place (a
//                         rename by another program at just that moment).
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// True when the test asked for Call to fail.
bool Faulty(const char *Call)
{
    const char *Fault = getenv("TRAGORA_FAULT");
    return Fault != nullptr && strcmp(Fault, Call) == 0;
}

// What the write to fd does, as the test asked: 0 write it, else fail it
// with that errno (the process may not come back from a kill).
int Fault_Of_Write(int fd)
{
    static int Count;
    struct stat st;
    const char *Fault = getenv("TRAGORA_FAULT");
    if (Fault == nullptr || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2 ||
        ++Count != 2)
        return 0;
    if (strcmp(Fault, "nospace") == 0)
        return ENOSPC;
    if (strcmp(Fault, "kill") == 0)
        kill(getpid(), SIGKILL);
    if (strcmp(Fault, "term") == 0)
        kill(getpid(), SIGTERM);
    return 0;
}

// Kills the process before the change to fd that TRAGORA_FAULT=kill_at
// names, if this is it.
void Kill_Before_Change(int fd)
{
    static int Count;
    struct stat st;
    const char *At = getenv("TRAGORA_FAULT_AT");
    if (!Faulty("kill_at") || At == nullptr || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_nlink < 2)
        return;
    if (++Count == atoi(At))
        kill(getpid(), SIGKILL);
}

} // namespace

extern "C" int ftruncate(int fd, off_t Size)
{
    using CutFn = int (*)(int, off_t);
    static CutFn Real = reinterpret_cast<CutFn>(dlsym(RTLD_NEXT, "ftruncate"));
    Kill_Before_Change(fd);
    return Real(fd, Size);
}

// The name that ftruncate takes with 64-bit offsets (_FILE_OFFSET_BITS=64).
extern "C" int ftruncate64(int fd, off64_t Size)
{
    using Cut64Fn = int (*)(int, off64_t);
    static Cut64Fn Real = reinterpret_cast<Cut64Fn>(dlsym(RTLD_NEXT, "ftruncate64"));
    Kill_Before_Change(fd);
    return Real(fd, Size);
}

extern "C" int fclose(FILE *f)
{
    using CloseFn = int (*)(FILE *);
    static CloseFn Real = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "fclose"));
    int Flags = fcntl(fileno(f), F_GETFL);
    int r = Real(f);
    if (Faulty("fclose") && r == 0 && Flags != -1 && (Flags & O_ACCMODE) != O_RDONLY) {
        errno = EIO;
        return EOF;
    }
    return r;
}

extern "C" int fsync(int fd)
{
    using SyncFn = int (*)(int);
    static SyncFn Real = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    if (Faulty("fsync")) {
        errno = EIO;
        return -1;
    }
    return Real(fd);
}

extern "C" ssize_t getrandom(void *Buf, size_t Len, unsigned int Flags)
{
    using RandomFn = ssize_t (*)(void *, size_t, unsigned int);
    static RandomFn Real = reinterpret_cast<RandomFn>(dlsym(RTLD_NEXT, "getrandom"));
    if (Faulty("getrandom")) {
        errno = ENOSYS;
        return -1;
    }
    if (Faulty("getrandom_stuck")) {
        memset(Buf, 0x5a, Len);
        return static_cast<ssize_t>(Len);
    }
    return Real(Buf, Len, Flags);
}

namespace {

// Swaps the file as TRAGORA_FAULT=swap asks, once, before Path is opened.
void Swap_Before_Open(const char *Path, int Flags)
{
    static bool Done;
    const char *From = getenv("TRAGORA_SWAP_FROM"), *To = getenv("TRAGORA_SWAP_TO");
    if (Done || !Faulty("swap") || From == nullptr || To == nullptr || strcmp(Path, To) != 0 ||
        (Flags & O_ACCMODE) == O_RDONLY)
        return;
    Done = true;
    unlink(To);
    rename(From, To);
}

using OpenFn = int (*)(const char *, int, ...);

// The mode argument of an open that creates a file.
mode_t Mode_Of(int Flags, va_list ap)
{
    return (Flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

} // namespace

extern "C" int open(const char *Path, int Flags, ...)
{
    static OpenFn Real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
    va_list ap;
    va_start(ap, Flags);
    mode_t Mode = Mode_Of(Flags, ap);
    va_end(ap);
    Swap_Before_Open(Path, Flags);
    return Real(Path, Flags, Mode);
}

extern "C" int open64(const char *Path, int Flags, ...)
{
    static OpenFn Real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open64"));
    va_list ap;
    va_start(ap, Flags);
    mode_t Mode = Mode_Of(Flags, ap);
    va_end(ap);
    Swap_Before_Open(Path, Flags);
    return Real(Path, Flags, Mode);
}

extern "C" int fsetxattr(int fd, const char *Name, const void *Value, size_t Size, int Flags)
{
    using SetFn = int (*)(int, const char *, const void *, size_t, int);
    static SetFn Real = reinterpret_cast<SetFn>(dlsym(RTLD_NEXT, "fsetxattr"));
    if (Faulty("fsetxattr")) {
        errno = ENOTSUP;
        return -1;
    }
    return Real(fd, Name, Value, Size, Flags);
}

extern "C" int close(int fd)
{
    using CloseFn = int (*)(int);
    static CloseFn Real = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
    struct stat st;
    int Flags = fcntl(fd, F_GETFL);
    bool Writable = Flags != -1 && (Flags & O_ACCMODE) != O_RDONLY && fstat(fd, &st) == 0 &&
                    S_ISREG(st.st_mode);
    int r = Real(fd);
    if (Faulty("close") && r == 0 && Writable) {
        errno = EIO;
        return -1;
    }
    return r;
}

extern "C" ssize_t write(int fd, const void *Buf, size_t n)
{
    using WriteFn = ssize_t (*)(int, const void *, size_t);
    static WriteFn Real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    Kill_Before_Change(fd);
    if (int Err = Fault_Of_Write(fd)) {
        errno = Err;
        return -1;
    }
    return Real(fd, Buf, n);
}

extern "C" ssize_t pwrite(int fd, const void *Buf, size_t n, off_t At)
{
    using PwriteFn = ssize_t (*)(int, const void *, size_t, off_t);
    static PwriteFn Real = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite"));
    Kill_Before_Change(fd);
    if (int Err = Fault_Of_Write(fd)) {
        errno = Err;
        return -1;
    }
    return Real(fd, Buf, n, At);
}

// The name that pwrite takes with 64-bit offsets (_FILE_OFFSET_BITS=64).
extern "C" ssize_t pwrite64(int fd, const void *Buf, size_t n, off64_t At)
{
    using Pwrite64Fn = ssize_t (*)(int, const void *, size_t, off64_t);
    static Pwrite64Fn Real = reinterpret_cast<Pwrite64Fn>(dlsym(RTLD_NEXT, "pwrite64"));
    Kill_Before_Change(fd);
    if (int Err = Fault_Of_Write(fd)) {
        errno = Err;
        return -1;
    }
    return Real(fd, Buf, n, At);
}

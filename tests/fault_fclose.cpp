// Preloaded into tragora by a cli test: fclose of a stream open for writing
// closes it and then reports EIO, as a file system that fails the last write
// of a file when it is closed (NFS, a quota) does.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdio>

extern "C" int fclose(FILE *f)
{
    using CloseFn = int (*)(FILE *);
    static CloseFn Real = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "fclose"));
    int Flags = fcntl(fileno(f), F_GETFL);
    int r = Real(f);
    if (r == 0 && Flags != -1 && (Flags & O_ACCMODE) != O_RDONLY) {
        errno = EIO;
        return EOF;
    }
    return r;
}

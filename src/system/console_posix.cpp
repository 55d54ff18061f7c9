// The console on POSIX systems, where names are read from standard input
// as bytes; see console.h.
#include "console.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

bool Console_Input()
{
    return false;
}

NameResult Console_Read_Name(char *Name, size_t)
{
    Name[0] = '\0';
    return NameUnread;
}

bool Command_Line_Fits()
{
    return true;
}

int Console_Finish(int Status, const char *) { return Status; }

// Makes sure that descriptors 0, 1 and 2 are open, on the null device where
// they were closed, so that no file the run opens becomes standard error.
void Open_Standard_Streams()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            _exit(0); // cannot even report it: a failed run
}

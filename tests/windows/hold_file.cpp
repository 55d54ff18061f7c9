// Holds a file open for reading as the C runtime's fopen opens it (sharing
// reading and writing with others, not deleting), as a scene or a viewer
// reading the include file would, until told to let go.
//
// usage: hold_file FILE READY RELEASE
//   opens FILE, creates READY, waits (at most a minute) until RELEASE
//   exists, then closes FILE.  Status 0, or 1 when FILE cannot be opened.
#include <windows.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    FILE *Held = fopen(argv[1], "r");
    if (Held == nullptr)
        return 1;
    FILE *Ready = fopen(argv[2], "w");
    if (Ready != nullptr)
        fclose(Ready);
    for (int Tick = 0; Tick < 1200; Tick++) {
        if (GetFileAttributesA(argv[3]) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(50);
    }
    fclose(Held);
    return 0;
}

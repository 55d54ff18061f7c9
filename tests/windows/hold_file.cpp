// Holds a file open for reading until told to let go, as a scene or a viewer
// reading the include file would: as the C runtime's fopen opens it (sharing
// reading and writing with others, not deleting), or sharing only reading
// (as .NET's File.OpenRead does), or sharing nothing.
//
// usage: hold_file FILE READY RELEASE [fopen|read|none]
//   opens FILE, creates READY, waits (at most a minute) until RELEASE
//   exists, then closes FILE.  Status 0, or 1 when FILE cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const char *Sharing = argc == 5 ? argv[4] : "fopen";
    FILE *Held = nullptr;
    HANDLE Handle = INVALID_HANDLE_VALUE;
    if (strcmp(Sharing, "fopen") == 0) {
        Held = fopen(argv[1], "r");
        if (Held == nullptr)
            return 1;
    } else {
        DWORD Share = strcmp(Sharing, "read") == 0 ? FILE_SHARE_READ : 0;
        Handle = CreateFileA(argv[1], GENERIC_READ, Share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Handle == INVALID_HANDLE_VALUE)
            return 1;
    }
    FILE *Ready = fopen(argv[2], "w");
    if (Ready != nullptr)
        fclose(Ready);
    for (int Tick = 0; Tick < 1200; Tick++) {
        if (GetFileAttributesA(argv[3]) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(50);
    }
    if (Held != nullptr)
        fclose(Held);
    else
        CloseHandle(Handle);
    return 0;
}

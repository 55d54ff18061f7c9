// The console's halves that are the same everywhere; see console.h.  The
// names read as bytes (a POSIX terminal's, and those piped to either system),
// and the Windows console's decisions (Typed_Span, After_Program_Name,
// Must_Wait), which are tested on every build; console_win32.cpp and
// console_posix.cpp hold what each system does.
#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>

NameResult Read_Name_Bytes(char *Name, size_t Size, int &Errno)
{
    size_t Len = 0;
    NameResult r = NameOk;
    int c;
    while ((c = getchar()) != EOF && c != '\n') {
        if (c == '\r') { // the CR of a CR LF ends the line; any other is kept
            int After = getchar();
            if (After == '\n')
                break;
            ungetc(After, stdin);
        }
        if (c == '\0')
            r = NameHasNul;
        else if (Len < Size - 1)
            Name[Len++] = static_cast<char>(c);
        else if (r == NameOk)
            r = NameTooLong;
    }
    Name[Len] = '\0';
    if (c == EOF && ferror(stdin)) {
        Errno = errno != 0 ? errno : EIO;
        r = NameUnread;
    }
    return r;
}

TypedSpanRecTyp Typed_Span(const wchar_t *Line, size_t Len)
{
    for (size_t i = 0; i < Len; i++)
        if (Line[i] == L'\x1a')
            Len = i;
    if (Len > 0 && Line[Len - 1] == L'\n')
        Len--;
    if (Len > 0 && Line[Len - 1] == L'\r')
        Len--;
    TypedSpanRecTyp s = {0, Len, false};
    if (Len >= 2 && Line[0] == L'"' && Line[Len - 1] == L'"')
        s = {1, Len - 2, false};
    for (size_t i = s.Start; i < s.Start + s.Len; i++)
        if (Line[i] == L'\0')
            s.HasNul = true;
    return s;
}

const wchar_t *After_Program_Name(const wchar_t *CommandLine)
{
    const wchar_t *c = CommandLine;
    if (*c == L'"') {
        for (c++; *c != L'\0' && *c != L'"'; c++) {
        }
        if (*c == L'"')
            c++;
    }
    for (; *c != L'\0' && *c != L' ' && *c != L'\t'; c++) {
    }
    return c;
}

bool Must_Wait(unsigned long ConsoleProcesses, bool InputIsConsole, bool UnderWine)
{
    return ConsoleProcesses == 1 && InputIsConsole && !UnderWine;
}

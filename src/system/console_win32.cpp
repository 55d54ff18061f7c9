// The Windows console's calls; see console.h.
#include "console.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "../core/records.h"

namespace {

// The longest console line kept: a name of MaxName - 1 bytes has at most as
// many UTF-16 characters, with two quotes and CR LF around it.
const int MaxLine = MaxName + 2 + 2;

// Characters taken from the console by one read.
const int ChunkSize = 128;

// GetConsoleProcessList is asked for this many: enough to tell a console of
// the run's own from a shared one.
const DWORD AskedProcesses = 2;

// Characters kept of the line that ends the wait: none is looked at.
const int EnterKept = 4;

// What the window says before it waits for Enter.
const wchar_t Failed[] = L"The run failed (see above).";
const wchar_t Wrote[] = L"Wrote ";
const wchar_t Unnamed[] = L"the include file"; // for a name that has no full path
const wchar_t PressEnter[] = L" Press Enter to close this window.";

// The longest of those texts: "Wrote ", a full path, "." and the request.
const size_t MaxFinishText = sizeof Wrote / sizeof Wrote[0] + MAX_PATH + 1 +
                             sizeof PressEnter / sizeof PressEnter[0];

// The console handle of standard input, or nullptr when it is not a console.
HANDLE Console_In()
{
    HANDLE In = GetStdHandle(STD_INPUT_HANDLE);
    DWORD Mode;
    return In != nullptr && In != INVALID_HANDLE_VALUE && GetConsoleMode(In, &Mode) ? In : nullptr;
}

// Reads a whole line from the console, keeping its first Size characters in
// Line; Len is how many the line had, up to Size + 1 for a longer one.
bool Read_Line(HANDLE In, wchar_t *Line, size_t Size, size_t &Len)
{
    Len = 0;
    wchar_t Chunk[ChunkSize];
    DWORD Got;
    do {
        if (!ReadConsoleW(In, Chunk, sizeof Chunk / sizeof Chunk[0], &Got, nullptr))
            return false;
        for (DWORD i = 0; i < Got && Len <= Size; i++, Len++)
            if (Len < Size)
                Line[Len] = Chunk[i];
    } while (Got > 0 && Chunk[Got - 1] != L'\n');
    return true;
}

// True when wine runs this program (its ntdll has wine's own export).
bool Under_Wine()
{
    HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll != nullptr && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

// Writes Text on the console's screen.
void Write_Console(const wchar_t *Text)
{
    HANDLE Out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (Out == INVALID_HANDLE_VALUE)
        return;
    DWORD Written;
    WriteConsoleW(Out, Text, static_cast<DWORD>(wcslen(Text)), &Written, nullptr);
    CloseHandle(Out);
}

} // namespace

bool Console_Input()
{
    return Console_In() != nullptr;
}

NameResult Console_Read_Name(char *Name, size_t Size)
{
    wchar_t Line[MaxLine];
    size_t Len;
    if (!Read_Line(Console_In(), Line, MaxLine, Len))
        return NameUnread;
    if (Len > MaxLine)
        return NameTooLong;
    TypedSpanRecTyp s = Typed_Span(Line, Len);
    if (s.HasNul)
        return NameHasNul;
    Name[0] = '\0';
    if (s.Len == 0)
        return NameOk;
    // WideCharToMultiByte takes neither a lost-character flag nor best fit
    // for UTF-8, where only a lone surrogate cannot be converted.
    UINT Cp = GetACP();
    BOOL Lost = FALSE;
    DWORD Flags = Cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL *LostFlag = Cp == CP_UTF8 ? nullptr : &Lost;
    int n = WideCharToMultiByte(Cp, Flags, Line + s.Start, static_cast<int>(s.Len), nullptr, 0,
                                nullptr, LostFlag);
    if (n == 0 || Lost)
        return NameForeign;
    if (static_cast<size_t>(n) >= Size)
        return NameTooLong;
    WideCharToMultiByte(Cp, Flags, Line + s.Start, static_cast<int>(s.Len), Name, n, nullptr,
                        LostFlag);
    Name[n] = '\0';
    return NameOk;
}

bool Command_Line_Fits()
{
    UINT Cp = GetACP();
    if (Cp == CP_UTF8)
        return true;
    BOOL Lost = FALSE;
    int n = WideCharToMultiByte(Cp, WC_NO_BEST_FIT_CHARS, After_Program_Name(GetCommandLineW()),
                                -1, nullptr, 0, nullptr, &Lost);
    if (n != 0 && !Lost)
        return true;
    Set_Failure("Reading Command Line: a name has characters outside code page %u; "
                "Windows 10 version 1903 or later takes any name",
                Cp);
    return false;
}

int Console_Finish(int Status, const char *Include)
{
    HANDLE In = Console_In();
    DWORD Processes[AskedProcesses];
    if (!Must_Wait(GetConsoleProcessList(Processes, AskedProcesses), In != nullptr, Under_Wine()))
        return Status;
    bool Complete = Status == 1;
    fflush(stdout);
    fflush(stderr);
    wchar_t Text[MaxFinishText];
    lstrcpyW(Text, Failed);
    if (Complete) {
        wchar_t Name[MAX_PATH + 1], Full[MAX_PATH + 1];
        DWORD n = 0;
        if (MultiByteToWideChar(CP_ACP, 0, Include, -1, Name, MAX_PATH + 1) != 0)
            n = GetFullPathNameW(Name, MAX_PATH + 1, Full, nullptr);
        if (n == 0 || n > MAX_PATH)
            lstrcpyW(Full, Unnamed);
        lstrcpyW(Text, Wrote);
        lstrcatW(Text, Full);
        lstrcatW(Text, L".");
    }
    lstrcatW(Text, PressEnter);
    Write_Console(Text);
    wchar_t Enter[EnterKept];
    size_t Len;
    Read_Line(In, Enter, EnterKept, Len);
    return Status;
}

// The standard streams are left as Windows gives them.
void Open_Standard_Streams() {}

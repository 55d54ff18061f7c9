// The Windows console: names typed in it, a command line that the code page
// of file names cannot carry, and a window that would close before its last
// line could be read.  On other systems these do nothing, and typed names
// are read from standard input as bytes.
//
// tragora.exe runs with UTF-8 as its ANSI code page (its manifest asks for
// it; Windows 10 1903 and later grant it), so the narrow calls (the command
// line, fopen, CreateFileA) take any name.  A console types UTF-16 text,
// which is converted to that code page here.
#ifndef TRAGORA_CONSOLE_H
#define TRAGORA_CONSOLE_H

#include <cstddef>

// What became of obtaining a file name, from the command line or typed.
enum NameResult {
    NameOk,
    NameTooLong,
    NameHasNul,
    NameForeign, // characters that the code page of file names cannot hold
    NameUnread   // the console could not be read
};

// Where the name lies in one line of Len characters read from a console.
struct TypedSpanRecTyp {
    size_t Start, Len;
    bool HasNul;
};

// The name in a console line: without its line end (CR LF or LF), ended by
// a Ctrl-Z as text input is, and without one pair of double quotes around
// it (a file dragged onto the window types its name quoted; no Windows file
// name holds a double quote).
TypedSpanRecTyp Typed_Span(const wchar_t *Line, size_t Len);

// The arguments of a Windows command line, after the program's name: that
// is quoted or ends at the first blank or tab, and holds no escapes.
const wchar_t *After_Program_Name(const wchar_t *CommandLine);

// True when a run should end by waiting for Enter: its console belongs to it
// alone (Explorer opened it for a double-click or a dropped file), so the
// window closes as the run ends.  A command prompt, a script or a pipe shares
// the console or has none.  Wine's console is the terminal it runs in, which
// stays open.
bool Must_Wait(unsigned long ConsoleProcesses, bool InputIsConsole, bool UnderWine);

// True when standard input is a Windows console.
bool Console_Input();

// Reads one whole line of standard input into Name (Size bytes with the
// terminator) as bytes, without its line end (LF or CR LF): a name typed on
// a POSIX terminal, or piped to either system.  A name that is too long or
// holds a NUL byte is refused, never cut; the rest of its line is read all
// the same.  A read that fails gives NameUnread, its errno in Errno.
NameResult Read_Name_Bytes(char *Name, size_t Size, int &Errno);

// Reads one line typed in the console into Name (Size bytes with the
// terminator), in the code page of file names.  A name too long, holding a
// NUL or a character that code page lacks is refused whole, never cut; the
// rest of its line is read all the same.
NameResult Console_Read_Name(char *Name, size_t Size);

// False, with FailText set, when the arguments hold characters that the code
// page of file names cannot hold: Windows before 10 1903 ignores the
// manifest, and would pass another name (a best-fit "lodz" for "łódź").  The
// program's own folder may hold any; it is not opened by name.
bool Command_Line_Fits();

// Ends a run with Status (1 complete, 0 failed): in a console window of its
// own, writes whether the run wrote Include or failed, and waits for Enter.
// Gives Status back, for main to return.
int Console_Finish(int Status, const char *Include);

// Makes sure that descriptors 0, 1 and 2 are open (on the null device where
// they were closed), so that no file a run opens becomes standard error; a
// process that cannot even do that ends at once, as a failed run.
void Open_Standard_Streams();

#endif

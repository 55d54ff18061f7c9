// The output file from opening to commit or abandon; see outfile.h.  This
// file decides; outfile_posix.cpp and outfile_win32.cpp carry out the steps
// on their system (outfile_platform.h).
//
// The three ways an output is written:
//   OutReplace  a regular file, or a new name: the new contents go to a
//               hidden file in the same directory, which is renamed over the
//               old one when complete.  An existing file stays open from the
//               start, so that a failed run empties that very file, whatever
//               its name has come to mean meanwhile.
//   OutInPlace  a regular file whose directory refuses a new file, or whose
//               owner, group or other names (hard links) a new file could not
//               keep: emptied and written through the descriptor opened at
//               the start.
//   OutDirect   anything else (a pipe, a device, /dev/stdout): opened once
//               for writing and written as a stream.
#include "outfile_platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "../core/records.h"

OutputRecTyp Output;
char Target[MaxPath];
char TempName[MaxPath];
volatile sig_atomic_t TempMade;
char Probe[OutProbeSize];

namespace {

// Set when the existing file was left whole because another program holds
// it (Held_Elsewhere): a failed run does not empty it either.
bool LeftHeld;

// The output name as messages show it (Escape_Name), and the new file's.
char ShownText[4 * MaxPath + 1];
char ShownTemp[4 * MaxPath + 1];

// Copies Name into Out (Size bytes) for a message, its control characters
// escaped (\n, \t, \r, \x1b ..., and the two bytes of a C1 control in
// UTF-8, such as \xc2\x9b), so that a name cannot break the message's line
// or send the terminal codes.  Every other byte is kept: a name in any
// language reads as itself.  Gives Out.
const char *Escape_Name(char *Out, size_t Size, const char *Name)
{
    static const char Hex[] = "0123456789abcdef";
    size_t n = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(Name); *c != 0; c++) {
        bool C1 = c[0] == 0xC2 && c[1] >= 0x80 && c[1] <= 0x9F;
        char Esc[9];
        size_t Len = 0;
        if (*c == '\n' || *c == '\t' || *c == '\r') {
            Esc[Len++] = '\\';
            Esc[Len++] = *c == '\n' ? 'n' : *c == '\t' ? 't' : 'r';
        } else if (*c < 0x20 || *c == 0x7F || C1) {
            for (int k = 0; k <= (C1 ? 1 : 0); k++) {
                Esc[Len++] = '\\';
                Esc[Len++] = 'x';
                Esc[Len++] = Hex[c[k] >> 4];
                Esc[Len++] = Hex[c[k] & 15];
            }
            c += C1 ? 1 : 0;
        } else {
            Esc[Len++] = static_cast<char>(*c);
        }
        if (n + Len >= Size)
            break;
        memcpy(Out + n, Esc, Len);
        n += Len;
    }
    Out[n] = '\0';
    return Out;
}

// Records the failure of opening the output and lets go of what is open.
bool Fail_Open(int Err);

// Adds a further failure (of cleaning up) to the one recorded.
void Add_Failure(const char *fmt, ...)
{
    size_t Len = strlen(FailText);
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(FailText + Len, sizeof FailText - Len, fmt, ap);
    va_end(ap);
}

} // namespace

// The new file's name: a dot, at most MaxTempBase bytes of the old name
// (with the dot and the suffix well within a name of 255 bytes), and the
// suffix, whose X's are TempFill characters of TempDigits.
const size_t MaxTempBase = 100;
const char TempSuffix[] = ".XXXXXX";
const int TempFill = sizeof TempSuffix - 2;
const char TempDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// A byte 10xxxxxx continues a UTF-8 character.
const unsigned Utf8TailMask = 0xC0, Utf8Tail = 0x80;

// Writes the new file's name from Target: a hidden name in the same
// directory, ending in TempFill characters for Fill_Temp_Name to choose.
bool Temp_Template()
{
    size_t DirLen = Folder_Length(Target);
    const char *Base = Target + DirLen;
    size_t BaseLen = strlen(Base);
    if (BaseLen > MaxTempBase) {
        BaseLen = MaxTempBase;
        while (BaseLen > 0 && (static_cast<unsigned char>(Base[BaseLen]) & Utf8TailMask) == Utf8Tail)
            BaseLen--; // not inside a UTF-8 character
    }
    if (DirLen + 1 + BaseLen + sizeof TempSuffix > sizeof TempName) {
        errno = ENAMETOOLONG;
        return false;
    }
    char *p = TempName;
    memcpy(p, Target, DirLen);
    p += DirLen;
    *p++ = '.';
    memcpy(p, Base, BaseLen);
    memcpy(p + BaseLen, TempSuffix, sizeof TempSuffix);
    return true;
}

// Chooses the last TempFill characters of TempName for attempt Try from Seed
// (the system's randomness): each attempt takes another name, mixed from
// both, so that files left by killed runs, or put there by another user of
// the folder, cost one attempt each.
void Fill_Temp_Name(unsigned Try, unsigned long long Seed)
{
    // splitmix64 (its published shifts and multipliers): every bit of the
    // seed and the attempt reaches the name.
    unsigned long long v = Seed + (Try + 1ull) * GoldenGamma;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    v ^= v >> 31;
    const unsigned Digits = sizeof TempDigits - 1;
    char *Fill = TempName + strlen(TempName) - TempFill;
    for (int i = 0; i < TempFill; i++, v /= Digits)
        Fill[i] = TempDigits[v % Digits];
}

namespace {

// Opens a pipe, device or other file that is not replaced but written as it
// is, once.
bool Open_Direct(const char *Name)
{
    Output.Mode = OutDirect;
    Output.Stream = fopen(Name, "w");
    return Output.Stream != nullptr || Fail_Open(errno);
}

// Lets go of what opening the output has opened or made so far, and of
// what it had found: a refused output leaves Abandon_Output nothing to do.
void Let_Go()
{
    if (Output.Stream != nullptr)
        fclose(Output.Stream); // nothing of it was written
    Remove_Temp();
    Close_Existing();
    Output = OutputRecTyp();
}

bool Fail_Open(int Err)
{
    Set_Failure("Opening Output: %s", strerror(Err));
    Let_Go();
    return false;
}

// Decides how an existing regular file is written, after checking that it
// may be written over at all.
bool Open_Existing(OwnFileTest Is_Ours, ForeignText Foreign)
{
    if (!Output.WasEmpty) {
        long n = Output.Readable ? Read_Start() : -1;
        if (n < 0)
            return Fail_Open(Output.Readable ? errno : EACCES);
        if (!Is_Ours(Probe, static_cast<size_t>(n))) {
            Set_Failure("Opening Output: %s %s; remove it or choose another name",
                        Output.ShownName, Foreign(Probe, static_cast<size_t>(n)));
            Let_Go();
            return false;
        }
    }
    Output.Mode = OutReplace;
    if (!Output.Linked && Make_Temp())
        return true;
    if (!Output.Linked && !Must_Write_In_Place(errno))
        return Fail_Open(errno);
    Output.Mode = OutInPlace; // the directory, the metadata or the other names call for it
    return Stream_In_Place() || Fail_Open(errno);
}

} // namespace

bool Open_Output(const char *Name, OwnFileTest Is_Ours, ForeignText Foreign, FILE *Input)
{
    Ignore_Size_Limit();
    Output = OutputRecTyp();
    Output.ShownName = Escape_Name(ShownText, sizeof ShownText, Name);
    LeftHeld = false;
    Output.OursTest = Is_Ours;
    Output.Foreign = Foreign;
    if (Same_File(Name, Input)) {
        Set_Failure("Opening Output: same file as the input, which it would empty");
        return false;
    }
    switch (Find_Target(Name)) {
    case TargetNew:
        Output.Mode = OutReplace;
        return Make_Temp() || Fail_Open(errno);
    case TargetRegular: return Open_Existing(Is_Ours, Foreign);
    case TargetStream: Output.Mode = OutDirect; return true;
    case TargetOther: return Open_Direct(Name);
    case TargetFailed: break;
    }
    return Fail_Open(errno);
}

FILE *Start_Writing()
{
    if (Output.Mode == OutInPlace && !Output.WasEmpty) {
        if (Held_Elsewhere()) {
            LeftHeld = true;
            Set_Failure("Writing Output: another program holds %s open; it is left as it is",
                        Output.ShownName);
            return nullptr;
        }
        if (!Empty_Existing()) {
            Set_Failure("Writing Output: %s", strerror(errno));
            return nullptr;
        }
    }
    return Output.Stream;
}

bool Commit_Output()
{
    if (fflush(Output.Stream) != 0 || (Output.Mode == OutReplace && !Sync_Stream())) {
        Set_Failure("Writing Output: %s", strerror(errno));
        return false;
    }
    int Closed = fclose(Output.Stream);
    Output.Stream = nullptr;
    if (Closed != 0) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    if (Output.Mode == OutReplace && !Still_Replaceable()) {
        Set_Failure("Replacing Output: %s was changed during the run and %s; it is left as it "
                    "is",
                    Output.ShownName, Output.Foreign(nullptr, 0));
        return false;
    }
    if (Output.Mode == OutReplace && !Rename_Temp()) {
        int Err = errno;
        LeftHeld = Output.Existed && Held_Elsewhere();
        if (LeftHeld)
            Set_Failure("Replacing Output: another program holds %s open; it is left as it is",
                        Output.ShownName);
        else
            Set_Failure("Replacing Output: %s", strerror(Err));
        return false;
    }
    // The old file, replaced, is only let go of; written in place, it is the
    // output, and closing it is the last check of its writes.
    bool ClosedExisting = Close_Existing();
    if (!ClosedExisting && Output.Mode == OutInPlace) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    return true;
}

void Abandon_Output()
{
    if (Output.Stream != nullptr)
        fclose(Output.Stream); // what it holds is thrown away: its result tells nothing
    Output.Stream = nullptr;
    if (!Remove_Temp())
        Add_Failure("; %s was not removed: %s", Escape_Name(ShownTemp, sizeof ShownTemp, TempName),
                    strerror(errno));
    // A file that another program holds (a scene being read) is never
    // emptied under it.
    if (Output.Existed && (Output.Mode == OutInPlace || !Output.WasEmpty) && !LeftHeld) {
        if (Held_Elsewhere())
            Add_Failure("; another program holds %s open; it is left as it is", Output.ShownName);
        else if (!Empty_Existing())
            Add_Failure("; %s was not emptied: %s", Output.ShownName, strerror(errno));
    }
    if (!Close_Existing())
        Add_Failure("; closing %s: %s", Output.ShownName, strerror(errno));
}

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
//               keep: the new contents go to a file of no name elsewhere
//               (the scratch file) and are copied over the file, through
//               the descriptor opened at the start, when complete.  The
//               copy behind a rename that cannot replace the name (a bind
//               mount) is the same.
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
std::atomic<int> TempMade;
char Probe[OutProbeSize];

namespace {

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
    // The controls: below a blank, DEL, and the C1 block U+0080 to U+009F,
    // whose UTF-8 is C1Lead and a byte from C1First to C1Last.
    const unsigned char Blank = 0x20, Del = 0x7F, C1Lead = 0xC2, C1First = 0x80, C1Last = 0x9F;
    size_t n = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(Name); *c != 0; c++) {
        bool C1 = c[0] == C1Lead && c[1] >= C1First && c[1] <= C1Last;
        char Esc[9];
        size_t Len = 0;
        if (*c == '\n' || *c == '\t' || *c == '\r') {
            Esc[Len++] = '\\';
            Esc[Len++] = *c == '\n' ? 'n' : *c == '\t' ? 't' : 'r';
        } else if (*c < Blank || *c == Del || C1) {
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

const char *Shown_Name(char *Out, size_t Size, const char *Name)
{
    return Escape_Name(Out, Size, Name);
}

namespace {

// The first line of a file while it is written in place, padded with blanks
// to the length of the line it stands for, which is written last: a file
// cut off meanwhile (a power cut, SIGKILL) stops a render with this message
// instead of passing for a whole file.  The copy writes it in one write, so
// a file that holds a part of it only is none of the program's.
const char InPlaceMark[] = "#error \"tragora: being written, or cut off while written\"";
const size_t InPlaceMarkLen = sizeof InPlaceMark - 1;

// The length of the line at the start of Text (n bytes) that stands for the
// first line of a file written in place: InPlaceMark and the blanks after
// it, up to a line end (CR or LF) or the end of Text; 0 when Text does not
// begin with such a line.
size_t Marked_Length(const char *Text, size_t n)
{
    if (n < InPlaceMarkLen || memcmp(Text, InPlaceMark, InPlaceMarkLen) != 0)
        return 0;
    size_t Len = InPlaceMarkLen;
    while (Len < n && Text[Len] == ' ')
        Len++;
    return Len == n || Text[Len] == '\r' || Text[Len] == '\n' ? Len : 0;
}

} // namespace

bool Is_Own_File(OwnFileTest Is_Ours, const char *Start, size_t Len)
{
    size_t Marked = Marked_Length(Start, Len);
    return Is_Ours(Start + Marked, Len - Marked, Marked);
}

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
        while (BaseLen > 0 &&
               (static_cast<unsigned char>(Base[BaseLen]) & Utf8TailMask) == Utf8Tail)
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

const size_t ChunkSize = 1 << 16; // a piece of a file read or copied at once
const size_t MaxHeadLine = 4096;  // the first line kept of a file copied in place
char Chunk[ChunkSize];
char Head[MaxHeadLine];

// Carries a 64-bit fingerprint (FNV-1a over 8-byte words) over n bytes.
uint64_t Fingerprint(uint64_t h, const char *Text, size_t n)
{
    const uint64_t Prime = 1099511628211u; // FNV's 64-bit prime
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t Word;
        memcpy(&Word, Text + i, 8);
        h = (h ^ Word) * Prime;
    }
    for (; i < n; i++)
        h = (h ^ static_cast<unsigned char>(Text[i])) * Prime;
    return h;
}
const uint64_t FingerprintStart = 14695981039346656037u; // FNV's 64-bit offset basis

// The fingerprint of the existing file's whole contents; false with errno
// set when it cannot be read.
bool Fingerprint_Existing(uint64_t *Hash)
{
    uint64_t h = FingerprintStart;
    for (uint64_t At = 0;;) {
        long n = Read_Existing_At(Chunk, sizeof Chunk, At);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        h = Fingerprint(h, Chunk, static_cast<size_t>(n));
        At += static_cast<uint64_t>(n);
    }
    *Hash = h;
    return true;
}

// True when the existing file holds exactly what Probe held when it was
// found.
bool Same_As_Found()
{
    for (uint64_t At = 0;;) {
        long n = Read_Existing_At(Chunk, sizeof Chunk, At);
        if (n <= 0)
            return n == 0 && At == Output.StartStamp.Size;
        if (At + static_cast<uint64_t>(n) > Output.StartStamp.Size ||
            memcmp(Chunk, Probe + At, static_cast<size_t>(n)) != 0)
            return false;
        At += static_cast<uint64_t>(n);
    }
}

// Records what the existing file is when the run begins: its contents are
// those Probe holds when it holds them all (Read bytes; -1: none read), else
// their fingerprint.
bool Stamp_Start(long Read)
{
    if (!Stamp_Existing(&Output.StartStamp))
        return false;
    if (Read >= 0 && static_cast<uint64_t>(Read) == Output.StartStamp.Size) {
        Output.ProbeHeld = true;
        return true;
    }
    Output.Fingerprinted = Output.Readable && Fingerprint_Existing(&Output.StartStamp.Contents);
    return !Output.Readable || Output.Fingerprinted;
}

// True when the existing file is still what it was when the run began: its
// size, times and contents (only the stamp of a file that cannot be read).
bool Held_Unchanged()
{
    FileStampRecTyp Now;
    const FileStampRecTyp &Start = Output.StartStamp;
    if (!Stamp_Existing(&Now) || Now.Size != Start.Size || Now.Mtime != Start.Mtime ||
        Now.MtimeNs != Start.MtimeNs || Now.Ctime != Start.Ctime || Now.CtimeNs != Start.CtimeNs)
        return false;
    if (!Output.Readable)
        return true;
    if (Output.ProbeHeld)
        return Same_As_Found();
    uint64_t h;
    return Output.Fingerprinted && Fingerprint_Existing(&h) && h == Start.Contents;
}

// True when the existing file may still be written over: it is as it was,
// or it is now empty or the program's own (another run's, just written), or
// this run has begun writing it.
bool Held_Still_Ours()
{
    if (Output.Touched || Held_Unchanged())
        return true;
    FileStampRecTyp Now;
    if (!Output.Readable || !Stamp_Existing(&Now))
        return false;
    Output.ProbeHeld = false; // Probe now gets what the file holds now
    long n = Now.Size == 0 ? 0 : Read_Start();
    return n == 0 ? Now.Size == 0
                  : n > 0 && Is_Own_File(Output.OursTest, Probe, static_cast<size_t>(n));
}

// True when the new file may replace what the output's name leads to now.
bool Replaceable()
{
    if (Output.Existed && Name_Is_Existing())
        return Held_Still_Ours();
    Output.ProbeHeld = false; // Probe gets the start of the file now under the name
    return Still_Replaceable();
}

// Takes the existing file's lock, waiting OutLockWait seconds at most for
// another run to let go of it.  A system or file system without locks lets
// the run go on without one.
bool Lock_Held()
{
    for (int Try = 0;; Try++) {
        if (Try_Lock_Existing() || (errno != EWOULDBLOCK && errno != EAGAIN))
            return true;
        if (Try == OutLockWait * PausesPerSecond)
            return false;
        Pause_Briefly();
    }
}

// Puts InPlaceMark over the first line of Text (n bytes, the start of a
// file), padded with blanks to the line's length and keeping its line end;
// gives that length, or 0 (Text as it was) when the first MaxHeadLine bytes
// hold no line end or the line is too short for the mark.
size_t Mark_Line(char *Text, size_t n)
{
    const char *End = static_cast<const char *>(memchr(Text, '\n', n < MaxHeadLine ? n : MaxHeadLine));
    if (End == nullptr)
        return 0;
    size_t Len = static_cast<size_t>(End - Text) + 1;
    size_t Eol = Len >= 2 && Text[Len - 2] == '\r' ? 2 : 1;
    if (Len < InPlaceMarkLen + Eol)
        return 0;
    memcpy(Text, InPlaceMark, InPlaceMarkLen);
    memset(Text + InPlaceMarkLen, ' ', Len - Eol - InPlaceMarkLen);
    return Len;
}

// Saves the first line of Text (n bytes) into Head and puts the mark in its
// place (Mark_Line); gives its length, 0 when it has no mark.
size_t Mark_First_Line(char *Text, size_t n)
{
    memcpy(Head, Text, n < sizeof Head ? n : sizeof Head);
    return Mark_Line(Text, n);
}

// Makes the existing file the mark's line alone, as long as the new file's
// first line (Mark, Len bytes), so that it is at every moment the old file
// whole or a file that begins with the mark: the mark goes over the old
// first line (the rest of the old file kept), then the file is cut to that
// line, then the mark is made as long as the new line.  Each step is on the
// disk before the next: a power cut leaves no later step without the ones
// before.  An old file with no first line that takes the mark (an empty
// one, or one that may only be written) gets the new line's mark at once,
// and is cut to it.
bool Mark_Existing(const char *Mark, size_t Len)
{
    static char Old[MaxHeadLine];
    long n = Output.Readable ? Read_Existing_At(Old, sizeof Old, 0) : 0; // else an empty one
    size_t OldLen = n > 0 ? Mark_Line(Old, static_cast<size_t>(n)) : 0;
    if (n < 0 || (OldLen > 0 && !(Write_Existing_At(Old, OldLen, 0) && Sync_Existing())))
        return false;
    if (OldLen == 0 && !Write_Existing_At(Mark, Len, 0))
        return false;
    // Cut to the shorter line: a shorter new one is cut first (the mark then
    // ends in its blanks or its line end, rather than a line of blanks
    // following it), and a file that ends at the old line must not grow.
    if (!Cut_Existing(OldLen > 0 && OldLen < Len ? OldLen : Len))
        return false;
    if (OldLen > 0 && OldLen != Len && !Write_Existing_At(Mark, Len, 0))
        return false;
    return Sync_Existing();
}

// Sets the failure of a lock that another program holds too long.
void Fail_Locked()
{
    Set_Failure("Writing Output: another program holds a lock on %s; gave up after %d seconds",
                Output.ShownName, OutLockWait);
    Output.LeaveAlone = true;
}

// Sets the failure of a file that someone else changed during the run.
void Fail_Changed()
{
    Set_Failure("Replacing Output: %s was changed during the run and %s; it is left as it is",
                Output.ShownName, Output.Foreign(nullptr, 0));
    Output.LeaveAlone = true;
}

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
    Reset_System();
}

bool Fail_Open(int Err)
{
    Set_Failure("Opening Output: %s", strerror(Err));
    Let_Go();
    return false;
}

// Reads the start of the existing file into Probe and tells whether it may
// be written over (*Ours): the bytes read, -1 with errno set.  The first
// look is taken without the lock, and may catch another run in the middle
// of writing the file in place (a read that takes in two versions, or a
// first line as it changes): a file that looks like someone else's is
// looked at again once the lock is the run's, for OutLockWait seconds at
// most.  The lock is then kept until the file's stamp is taken.
long Look_At_Existing(bool *Ours)
{
    long n = Read_Start();
    *Ours = n == 0 || (n > 0 && Is_Own_File(Output.OursTest, Probe, static_cast<size_t>(n)));
    if (n < 0 || *Ours)
        return n;
    Lock_Held(); // not had in time: the second look is taken all the same
    n = Read_Start();
    *Ours = n == 0 || (n > 0 && Is_Own_File(Output.OursTest, Probe, static_cast<size_t>(n)));
    return n;
}

// Decides how an existing regular file is written, after checking that it
// may be written over at all, and notes what it is.
bool Open_Existing(ForeignText Foreign)
{
    long n = -1;
    if (!Output.WasEmpty) {
        bool Ours = false;
        n = Output.Readable ? Look_At_Existing(&Ours) : -1;
        if (n < 0)
            return Fail_Open(Output.Readable ? errno : EACCES);
        // Emptied since it was opened, by another program: a run writing it
        // in place never empties it.
        Output.WasEmpty = n == 0;
        if (!Ours) {
            Set_Failure("Opening Output: %s %s; remove it or choose another name",
                        Output.ShownName, Foreign(Probe, static_cast<size_t>(n)));
            Let_Go();
            return false;
        }
    }
    bool Stamped = Stamp_Start(n);
    Unlock_Existing(); // if the second look took it
    if (!Stamped)
        return Fail_Open(errno);
    Output.Mode = OutReplace;
    if (!Output.Linked && Make_Temp())
        return true;
    if (!Output.Linked && !Must_Write_In_Place(errno))
        return Fail_Open(errno);
    Output.Mode = OutInPlace; // the directory, the metadata or the other names call for it
    return Make_Scratch() || Fail_Open(errno);
}

// The end of a commit that copies the new contents in place (from the new
// file when FromTemp, else from the scratch file), under the lock taken.
bool Commit_In_Place(bool FromTemp)
{
    if (Held_Elsewhere()) { // a scene being read is never rewritten under it
        if (FromTemp)
            Remove_Temp();
        Unlock_Existing();
        Output.LeftHeld = true;
        Set_Failure("Writing Output: another program holds %s open; it is left as it is",
                    Output.ShownName);
        return false;
    }
    bool Ok = Put_In_Place(FromTemp);
    int Err = errno;
    if (FromTemp)
        Remove_Temp();
    Unlock_Existing();
    if (!Ok) {
        Set_Failure("Writing Output: %s", strerror(Err));
        return false;
    }
    Keep_Set_Id_Bits();
    // Written in place, the file is the output, and closing it is the last
    // check of its writes.
    if (!Close_Existing()) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    return true;
}

// Writes what Write_Failed writes for Message in place of the existing
// file, as a complete run would put its file there; false when it cannot.
bool Write_Failed_File(FailedRunWriter Write_Failed, const char *Message)
{
    bool ViaRename = Output.Mode == OutReplace && Name_Is_Existing();
    if (ViaRename ? !Make_Temp() : !Make_Scratch())
        return false;
    Write_Failed(Output.Stream, Message);
    bool Ok = fflush(Output.Stream) == 0 && ferror(Output.Stream) == 0;
    if (ViaRename) {
        Ok = Ok && Sync_Stream();
        Ok = fclose(Output.Stream) == 0 && Ok;
        Output.Stream = nullptr;
        if (Ok && !Rename_Temp())
            Ok = (errno == EBUSY || errno == EXDEV) && Reopen_Existing() && Put_In_Place(true);
        Remove_Temp();
        return Ok;
    }
    Ok = Ok && Put_In_Place(false);
    fclose(Output.Stream); // the scratch file, only read back
    Output.Stream = nullptr;
    return Ok;
}

// Leaves in the existing file what a failed run leaves: Write_Failed's
// file, or an empty one; nothing when the file was changed by someone else
// meanwhile.
void Leave_Failed(FailedRunWriter Write_Failed, const char *Message)
{
    if (Output.LeaveAlone || Output.LeftHeld || !Reopen_Existing())
        return; // the commit said why; or the name leads elsewhere now
    if (Held_Elsewhere()) { // a scene being read is never rewritten under it
        Add_Failure("; another program holds %s open; it is left as it is", Output.ShownName);
        return;
    }
    if (!Lock_Held()) {
        Add_Failure("; %s is left as it is: another program holds a lock on it", Output.ShownName);
        return;
    }
    if (!Held_Still_Ours()) {
        Add_Failure("; %s was changed during the run and %s; it is left as it is",
                    Output.ShownName, Output.Foreign(nullptr, 0));
        return;
    }
    if (!Output.WasEmpty && Write_Failed != nullptr && Write_Failed_File(Write_Failed, Message))
        return;
    if (!Empty_Existing())
        Add_Failure("; %s was not emptied: %s", Output.ShownName, strerror(errno));
}

} // namespace

bool Put_In_Place(bool FromTemp)
{
    if (!Open_Source(FromTemp))
        return false;
    Hold_All_Signals();
    Output.Touched = true;
    long n = Read_Source_At(Chunk, sizeof Chunk, 0);
    size_t HeadLen = n > 0 ? Mark_First_Line(Chunk, static_cast<size_t>(n)) : 0;
    bool Ok = n >= 0 && (HeadLen == 0 || Mark_Existing(Chunk, HeadLen));
    // The rest after the mark's line.  A file without a mark (its first line
    // too short for it) is written whole over the old one, and cut to its
    // length after.
    for (uint64_t At = HeadLen; Ok;) {
        n = Read_Source_At(Chunk, sizeof Chunk, At);
        if (n <= 0) {
            Ok = n == 0 && (HeadLen > 0 || Cut_Existing(At));
            break;
        }
        Ok = Write_Existing_At(Chunk, static_cast<size_t>(n), At);
        At += static_cast<uint64_t>(n);
    }
    // The rest is on the disk before the first line goes over the mark.
    Ok = Ok && Sync_Existing();
    Ok = Ok && (HeadLen == 0 || (Write_Existing_At(Head, HeadLen, 0) && Sync_Existing()));
    int Err = errno;
    Release_All_Signals();
    Close_Source();
    errno = Err;
    return Ok;
}

bool Open_Output(const char *Name, OwnFileTest Is_Ours, ForeignText Foreign, FILE *Input)

{
    Ignore_Size_Limit();
    Output = OutputRecTyp();
    Reset_System();
    Output.ShownName = Escape_Name(ShownText, sizeof ShownText, Name);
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
    case TargetRegular: return Open_Existing(Foreign);
    case TargetStream: Output.Mode = OutDirect; return true;
    case TargetOther: return Open_Direct(Name);
    case TargetHeld:
        Set_Failure("Opening Output: another program holds %s open; it is left as it is",
                    Output.ShownName);
        Let_Go();
        return false;
    case TargetFailed: break;
    }
    return Fail_Open(errno);
}

FILE *Start_Writing() { return Output.Stream; }

bool Commit_Output()
{
    if (fflush(Output.Stream) != 0 || (Output.Mode == OutReplace && !Sync_Stream())) {
        Set_Failure("Writing Output: %s", strerror(errno));
        return false;
    }
    if (Output.Mode == OutInPlace) { // the scratch file is read back, then closed
        if (!Lock_Held()) {
            Fail_Locked();
            return false;
        }
        if (!Held_Still_Ours()) {
            Unlock_Existing();
            Fail_Changed();
            return false;
        }
        bool Ok = Commit_In_Place(false);
        fclose(Output.Stream);
        Output.Stream = nullptr;
        return Ok;
    }
    int Closed = fclose(Output.Stream);
    Output.Stream = nullptr;
    if (Closed != 0) {
        Set_Failure("Closing Output: %s", strerror(errno));
        return false;
    }
    if (Output.Mode == OutDirect)
        return true;
    if (Output.Existed && !Lock_Held()) {
        Fail_Locked();
        return false;
    }
    if (!Replaceable()) {
        // The old file itself is still the run's to leave a failed run's
        // result in, unless it is what changed.
        bool HeldChanged = Output.Existed && Name_Is_Existing();
        Unlock_Existing();
        Fail_Changed();
        Output.LeaveAlone = HeldChanged;
        return false;
    }
    if (!Rename_Temp()) {
        // A name that cannot be renamed over (a bind-mounted file, EBUSY;
        // another file system's, EXDEV) is written in place.
        int Err = errno;
        if (Output.Existed && (Err == EBUSY || Err == EXDEV) && Reopen_Existing() &&
            Name_Is_Existing())
            return Commit_In_Place(true);
        Unlock_Existing();
        Output.LeftHeld = Output.Existed && Held_Elsewhere();
        if (Output.LeftHeld)
            Set_Failure("Replacing Output: another program holds %s open; it is left as it is",
                        Output.ShownName);
        else
            Set_Failure("Replacing Output: %s", strerror(Err));
        return false;
    }
    Unlock_Existing();
    Close_Existing(); // the old file, replaced, is only let go of
    return true;
}

void Abandon_Output(FailedRunWriter Write_Failed)
{
    char Message[MaxFail];
    memcpy(Message, FailText, sizeof Message);
    if (Output.Stream != nullptr)
        fclose(Output.Stream); // what it holds is thrown away: its result tells nothing
    Output.Stream = nullptr;
    if (!Remove_Temp())
        Add_Failure("; %s was not removed: %s", Escape_Name(ShownTemp, sizeof ShownTemp, TempName),
                    strerror(errno));
    if (Output.Existed && (!Output.WasEmpty || Output.Touched))
        Leave_Failed(Write_Failed, Message);
    Unlock_Existing();
    if (!Close_Existing())
        Add_Failure("; closing %s: %s", Output.ShownName, strerror(errno));
}

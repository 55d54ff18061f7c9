// The steps of writing the output file that each system does its own way,
// defined by outfile_posix.cpp and outfile_win32.cpp, and the state they
// share with the policy in outfile.cpp.  Private to those three files.
#ifndef TRAGORA_OUTFILE_PLATFORM_H
#define TRAGORA_OUTFILE_PLATFORM_H

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "outfile.h"

const int MaxPath = 4096; // a name with its links followed, or the new file's

const unsigned MaxTempTries = 1000; // names tried for the new file, each taken by another

// 2^64 divided by the golden ratio: multiplied in, it spreads nearby numbers
// (successive attempts, clock readings) over all 64 bits.
const unsigned long long GoldenGamma = 0x9E3779B97F4A7C15ull;

// Without the system's randomness a seed is the clock and, shifted above the
// clock's changing bits, the process id.
const int SeedPidShift = 40;

enum OutModeTyp { OutDirect, OutReplace, OutInPlace };

// What the output name leads to: a new name, an existing regular file
// (opened), anything else written as it is through the stream Find_Target
// has opened (a FIFO, a device, the run's own standard output), a name that
// fopen must judge (an empty one, one ending in a slash), a file that
// another program holds open so that it cannot be opened for writing
// (Windows: opened without sharing its writing), or a failure.
enum TargetTyp { TargetNew, TargetRegular, TargetStream, TargetOther, TargetHeld, TargetFailed };

// What a file is known by between two looks at it: its size, its
// modification and change times (to the nanosecond where the system keeps
// them), and a fingerprint of its contents.
struct FileStampRecTyp {
    uint64_t Size = 0;
    int64_t Mtime = 0, MtimeNs = 0, Ctime = 0, CtimeNs = 0;
    uint64_t Contents = 0;
};

// The state of the output file, from Open_Output on (outfile.cpp); a new
// record is all that a refused or abandoned output leaves.
struct OutputRecTyp {
    OutModeTyp Mode = OutDirect;
    const char *ShownName = nullptr; // the output name as given, for messages
    bool Existed = false;  // Target existed; it is held open until the end
    bool WasEmpty = false; // ... and was empty
    bool Readable = false; // ... and can be read
    bool Linked = false;   // ... and has other names (hard links)
    bool Touched = false;  // ... and the run has begun to write it in place
    bool LeaveAlone = false;  // the existing file was found changed by another
                              // program, or locked: a failed run leaves it
    FILE *Stream = nullptr; // what the program writes to
    OwnFileTest OursTest = nullptr; // what may be written over
    ForeignText Foreign = nullptr;  // ... and the words for any other
    FileStampRecTyp StartStamp;  // the existing file as it was found
    bool ProbeHeld = false;      // Probe still holds its whole contents as found
    bool Fingerprinted = false;  // StartStamp.Contents is their fingerprint
    bool LeftHeld = false; // the existing file was left whole because another
                           // program holds it (Held_Elsewhere): a failed run
                           // does not empty it either
};
extern OutputRecTyp Output;

// The names and the probe, filled before each use, and what the signal
// handlers read.
extern char Target[MaxPath];  // the file replaced: the output name, its links followed
extern char TempName[MaxPath]; // the new file while it is written
// TempName exists and is the run's to remove; read by the signal handlers
// and, on Windows, by the console handler's own thread, so an atomic (lock
// free, which a signal handler may use) that orders TempName before it.
extern std::atomic<int> TempMade;
static_assert(std::atomic<int>::is_always_lock_free, "TempMade can be read in a signal handler");
extern char Probe[OutProbeSize]; // the start of an existing file

// Portable helpers of the new file's name (outfile.cpp): its template, and
// the six characters of attempt Try, chosen from Seed.
bool Temp_Template();
void Fill_Temp_Name(unsigned Try, unsigned long long Seed);

// 64 bits of the system's randomness, or of the time and the process id
// where the system gives none.
unsigned long long Random_Seed();

// --- The steps each system defines. ---

// True when Name is the file open as Input, under any name or link.
bool Same_File(const char *Name, FILE *Input);

// Tells what Name leads to, setting Target, and opens an existing regular
// file (Output.Existed, WasEmpty, Readable, Linked); errno set when it
// fails.
TargetTyp Find_Target(const char *Name);

// Reads the start of the existing file into Probe; -1 with errno set.
long Read_Start();

// Creates the new file beside Target as Stream; errno set when it cannot.
bool Make_Temp();

// Empties the existing file through the descriptor opened at the start.
bool Empty_Existing();

// Cuts the existing file to its first Size bytes.
bool Cut_Existing(uint64_t Size);

// Closes the existing file's descriptor, if it is open.
bool Close_Existing();

// True when Target may still be replaced by the new file at the commit;
// errno set when the name cannot be checked.
bool Still_Replaceable();

// Puts the complete new file in the old one's place, in one step.
bool Rename_Temp();

// Removes the new file, if there is one.
bool Remove_Temp();

// Puts the new file's contents on the disk before it replaces the old one.
bool Sync_Stream();

// Gives the existing file, written in place, back the set-user-ID and
// set-group-ID bits that the writes of an unprivileged owner clear; where
// they cannot be set (a run by another user), they stay cleared.
void Keep_Set_Id_Bits();

// True when another program holds the existing file open so that it may
// not be replaced (Windows: open without sharing its deletion, as fopen
// opens files); it is then neither replaced nor emptied nor rewritten.
// Never on POSIX systems, where an open file can always be replaced.
bool Held_Elsewhere();

// True when an existing file must be written in place, as no new file can
// take its place: Err, why Make_Temp failed, says the folder refuses new
// files, or the new file could not be given the old one's owner, group,
// permissions, ACL or extended attributes.
bool Must_Write_In_Place(int Err);

// Keeps a size limit from ending the run, so that a write fails instead.
void Ignore_Size_Limit();

// The existing file's size and times into *Stamp (not its contents); errno
// set when they cannot be had.
bool Stamp_Existing(FileStampRecTyp *Stamp);

// Reads up to Size bytes of the existing file at Offset: the count, 0 at
// its end, -1 with errno set.
long Read_Existing_At(char *Buf, size_t Size, uint64_t Offset);

// Writes Size bytes to the existing file at Offset; errno set when it fails.
bool Write_Existing_At(const char *Buf, size_t Size, uint64_t Offset);

// Puts the existing file's contents on the disk.
bool Sync_Existing();

// Opens Target again when the existing file's descriptor was closed (by a
// failed commit) and the name still leads to that file; false otherwise.
bool Reopen_Existing();

// True when Target leads to the existing file, the one held open.
bool Name_Is_Existing();

// Takes the lock on the existing file, or finds it taken by another
// (false with errno EWOULDBLOCK) or unavailable (false, errno set); the
// lock goes with Unlock_Existing or the file's close.
bool Try_Lock_Existing();
void Unlock_Existing();

// Waits PauseMs milliseconds, between tries of the lock.
const int PauseMs = 50;
const int PausesPerSecond = 1000 / PauseMs;
void Pause_Briefly();

// Makes Output.Stream write a file of no name outside the output's folder
// (the system's temporary folder), whose contents Put_In_Place copies over
// the existing file; errno set when it cannot.
bool Make_Scratch();

// Opens for reading what Put_In_Place copies: the file named TempName when
// FromTemp, else the scratch file, whose stream is flushed and kept.
bool Open_Source(bool FromTemp);
long Read_Source_At(char *Buf, size_t Size, uint64_t Offset);
void Close_Source();

// Forgets what the system's side knew of the last output, whose files are
// closed by then: called wherever the policy's Output record is made new.
void Reset_System();

// Holds back every signal that can be, and lets them through again.
void Hold_All_Signals();
void Release_All_Signals();

// --- Steps of the policy (outfile.cpp) that the systems' code may use. ---

// Copies the complete new contents (the file named TempName when FromTemp,
// else the scratch file) over the existing file in place, under the lock and
// with the signals held, never leaving it empty: the mark of a file written
// in place over its first line, the file cut to that line, the rest of the
// new contents, and their first line last.  The existing file must still be
// as found (Held_Still_Ours).  False with errno set.
bool Put_In_Place(bool FromTemp);

#endif

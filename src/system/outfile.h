// The life of a program's one output file: which existing file it may be
// written over, writing it so that it is replaced whole or not at all, and
// what a failed run leaves.
//
// A regular file is written as a new file in its directory and renamed over
// the old one when it is complete, so that a reader sees the whole old file
// or the whole new one.  Where no new file can take its place (a folder that
// refuses new files, hard links, an owner a new file cannot keep, a name
// that cannot be renamed over: a bind mount), the complete new contents are
// copied into the file itself, under a lock so that runs on one file take
// turns, with the first line written last (OwnFileTest below).  Just before
// the file is replaced, or a failed run's result is left in it, it is
// checked to be still what it was when the run began (or the program's
// own).  An existing file is written over only when it is empty or the
// program's own (as a test given its first bytes decides, and decides again
// under the lock, which another run writing it in place holds, before it
// refuses the file); any other is refused before anything is written.
// Outputs that are not regular files (pipes, devices, /dev/stdout) are
// written directly.
//
//   Open_Output -> Start_Writing -> (write to the stream) -> Commit_Output
//                               any failure on the way -> Abandon_Output
//
// Failures are recorded with Set_Failure as "Opening Output: ...",
// "Writing Output: ...", "Closing Output: ..." or "Replacing Output: ...".
#ifndef TRAGORA_OUTFILE_H
#define TRAGORA_OUTFILE_H

#include <cstddef>
#include <cstdio>

#include "../core/records.h"

// Copies Name into Out (Size bytes) for a message, its control characters
// escaped (\n, \t, \x1b ...), so that it cannot break the message's line or
// send the terminal codes; gives Out.
const char *Shown_Name(char *Out, size_t Size, const char *Name);

// True when an existing file that begins with Start (Len bytes: the whole
// file, or its first OutProbeSize bytes) may be written over.  Never asked
// about an empty file, which always may.  A file written in place begins,
// until its copy is done (or for good, when the copy was cut off), with a
// line that stands for its first line, which is written last: that line is
// taken off before the test is asked (Is_Own_File), and MarkedLen is then
// the length of the line it stands for, without its line end; Start then
// begins with that line end, or is empty when the file ends before it.
// MarkedLen is 0 for a file that begins with its own first line.
typedef bool (*OwnFileTest)(const char *Start, size_t Len, size_t MarkedLen);

// Is_Ours on the existing file that begins with Start (Len bytes, not
// empty), the line that stands for its first line taken off first if it
// begins with one: the one place that knows that line.
bool Is_Own_File(OwnFileTest Is_Ours, const char *Start, size_t Len);

// How much of an existing file the test is given: more than the largest
// include file, so that the whole of one is read and a hand edit anywhere in
// it is seen.  A frame's case with every option is under 900 bytes even
// where each number is a float's largest magnitude written in full (47
// characters), an echoed control point under 320: 1 KB a frame and 512
// bytes a control point leave room, about 48 MB for the longest path.  Only
// the pages a file fills are touched: a 1000-frame include takes 100 KB.
const size_t OutProbeSize = size_t(MaxPoints) * 1024 + size_t(MaxCtrl) * 512 + 65536;

// Says what an existing file that Is_Ours refused is, from its first Len
// bytes (Start null when they were not read), as the words that follow its
// name in the refusal: "was not written by tragora".
typedef const char *(*ForeignText)(const char *Start, size_t Len);

// Opens the output file Name (kept until the run ends) by the rules above.
// Foreign words the refusal of a file that Is_Ours does not recognise:
// "Opening Output: NAME was not written by tragora; remove it or choose
// another name".  Input, when not null, is the file the run reads, which the
// output must not be.  False with the failure recorded; nothing is then left
// open or made.
bool Open_Output(const char *Name, OwnFileTest Is_Ours, ForeignText Foreign, FILE *Input);

// The stream to write the output to, once the program has it ready; null
// with the failure recorded.
FILE *Start_Writing();

// Flushes and closes the stream and puts the new file in place of the old;
// false with the failure recorded (Abandon_Output must then follow).
bool Commit_Output();

// Writes to Out the short file that a failed run leaves in place of an
// existing file of the program's, which stops whatever reads it with
// Message (the run's failure): Write_Failed_Include for an include file.
typedef void (*FailedRunWriter)(FILE *Out, const char *Message);

// How long a run waits for another's lock on the output, in seconds.
const int OutLockWait = 5;

// After any failure of a run: closes the stream and removes the new file.
// An existing file of the program's, unless it was empty, is replaced (as a
// complete run replaces it) by what Write_Failed writes for FailText, so
// that nothing goes on using stale contents; it is emptied when Write_Failed
// is null or its file cannot be written.  A new name is not left behind; a
// file changed by someone else during the run is left as it is.  What
// befalls the cleanup is added to the failure text.  After a refused or
// failed Open_Output, or before any, there is nothing to do.
void Abandon_Output(FailedRunWriter Write_Failed);

// The length of the folder part of the file name Name, its last separator
// included: a slash, and on Windows a backslash or a drive's colon too.
size_t Folder_Length(const char *Name);

#endif

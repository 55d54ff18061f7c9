// The run that both programs make, from the command line to the exit: the
// names, opening the files, the stages in turn, and one end that commits the
// output or reports the failure.  Each main keeps what is its own:
//
//   int main(int argc, char **argv)
//   {
//       int Status;
//       if (!Start_Run(Program, argc, argv, Status))  // --help, --version ...
//           return Status;
//       Run.InputName = Copy_Name(InputFileName, Run.Args[0]); // or Typed_Name
//       Run.OutputName = Copy_Name(OutputFileName, Run.Args[1]);
//       if (Open_Files() && Read_Stage() && Generate_Stage() && Start_Output_File())
//           Write_Include();                             // or another output
//       return End_Run();
//   }
#ifndef TRAGORA_RUN_H
#define TRAGORA_RUN_H

#include "../system/console.h"
#include "../system/outfile.h"
#include "records.h"

// What makes one program of the two.
struct ProgramRecTyp {
    const char *Usage;   // what --help writes
    const char *Version; // what --version writes
    OwnFileTest Is_Ours; // which existing file the output may replace
    ForeignText Foreign; // ... and the words for refusing any other
    const char *Name;    // its name, for the refusals of its command line
    FailedRunWriter Write_Failed; // what a failed run leaves in place of such a
                                  // file; null: an empty file
    OwnFileTest Is_Include; // an include file of tragora, named as one when given
                            // as the input
};

// The state of the run.
struct RunRecTyp {
    const ProgramRecTyp *Program = nullptr;
    int ArgCnt = 0;              // the arguments after the program's name
    char **Args = nullptr;       // ... and the arguments
    NameResult InputName = NameOk;  // what became of the input name
    NameResult OutputName = NameOk; // ... and of the output name
    int ConsoleErrno = 0;        // errno of a failed read of the console
    bool ZeroOnSuccess = false;  // --zero-on-success: the statuses turned round
};
extern RunRecTyp Run;

// The exit status for main to return for Status (1 complete, 0 failed): the
// same, or with --zero-on-success 0 for a complete run (an answered --help or
// --version too) and 1 for a failed one, as make, CI and the shell's && take
// them.
inline int Exit_Status(int Status) { return Run.ZeroOnSuccess ? 1 - Status : Status; }

// Starts a run of Program: makes sure of the standard streams, takes the
// options out of the command line (--motion, --even-speed, --orient,
// --zero-on-success, --help, -h, --version, anywhere before a "--"; after it
// every word is a name), answers --help or --version on standard output, and
// sets up the run and its tables with the names in Run.Args.  False when the
// run has ended already, with the status for main to return: the option was
// answered, or the command line holds another word beginning with "-", more
// than two names, or names that the system's calls cannot take (through
// End_Run).
bool Start_Run(const ProgramRecTyp &Program, int argc, char **argv, int &Status);

// Copies a command-line argument into a name buffer; a name too long is
// refused, never cut.
NameResult Copy_Name(char (&Name)[MaxName], const char *Arg);

// Prompts for a name on standard output and reads the answer: typed text in
// a Windows console, otherwise one line of bytes from standard input; then
// two line ends.
NameResult Typed_Name(char (&Name)[MaxName], const char *Prompt);

// Opens InputFileName and then OutputFileName as the program's output,
// after checking that both names were obtained; false with FailText set.
bool Open_Files();

// Reads the control points, then closes the input; false with FailText set.
bool Read_Stage();

// Generates one position per frame; false with FailText set.
bool Generate_Stage();

// Makes OutFile the output's stream; false with FailText set.
bool Start_Output_File();

// Writes the include file to OutFile: header, one case per frame, the end.
void Write_Include();

// Ends the run: puts the output in place when all went well, and otherwise
// reports FailText on standard error and cleans up what the run made; then
// ends the console run.  Gives the exit status (1 complete, 0 failed) for
// main to return.
int End_Run();

#endif

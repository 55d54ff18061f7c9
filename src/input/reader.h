// Reads the control-point file InFile into CPoints and CtrlCnt.
#ifndef TRAGORA_READER_H
#define TRAGORA_READER_H

// Longest number the reader takes, in characters.
const int MaxToken = 4095;

// Reads every record of InFile; on bad input sets FailText and stops.
void Read_Input();

#endif

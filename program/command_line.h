// The command line: its parser and the usage text.
#pragma once

// Reads the program's arguments into RunOptions. False: the command line is not valid
// (the caller prints the usage text and ends).
bool ParseCommandLine();
void PrintUsage();

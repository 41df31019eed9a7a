// Files the program opens, tracked so that the exit can close what is still open.
#pragma once

#include <stdint.h>

// A DOS handle, or -1 when the file cannot be opened (or too many are open).
int16_t OpenProgramFile(const char* name);
void CloseProgramFile(int16_t handle);
void CloseOpenFiles();

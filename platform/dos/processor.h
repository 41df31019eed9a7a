// The processor identification of the DOS binding, for the programs built on it.
#pragma once

#include <stdint.h>

// True when CPUID exists: the ID bit of EFLAGS can be toggled.
bool HasIdentificationInstruction();

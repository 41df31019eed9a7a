// The unattended procedures: the BIOS update (/U) and the microcode update (/M).
#pragma once

#include <stdint.h>

// Exit status: 0 after a successful update, 1 otherwise.
uint8_t RunBatchUpdate();
uint8_t RunMicrocodeUpdate();

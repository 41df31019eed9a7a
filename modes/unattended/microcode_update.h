// The unattended microcode update (/M).
#pragma once

#include <stdint.h>

// Exit status: 0 after success and 1 after any failure, as for the BIOS update.
uint8_t RunMicrocodeUpdate();

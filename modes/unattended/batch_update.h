// The unattended BIOS update (/U).
#pragma once

#include <stdint.h>

// Exit status: 0 after a successful update, 1 otherwise.
uint8_t RunBatchUpdate();

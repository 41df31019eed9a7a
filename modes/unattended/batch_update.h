// The unattended BIOS update (/U).
#pragma once

#include <stdint.h>

// The checks before anything is written, from AC power to the loaded image and its warnings, in
// the order /U takes them; each traces its verdict. False when one stopped the update.
bool PassUpdateChecks();
// Exit status: 0 after a successful update, 1 otherwise.
uint8_t RunBatchUpdate();

// Flat real mode's limits, given again where a 32-bit string instruction is about to need them.
#pragma once

// While flat mode is on: DS, ES and GS get their 4 GB limits again. A BIOS service or a memory
// manager that passed through protected mode may have left DS and ES at 64 KB.
void RenewFlatLimits();

// Flat real mode's limits, given again where a 32-bit string instruction is about to need them.
#pragma once

// Cleared by the interrupt gateway after every handler: a BIOS service, DOS or a memory manager that
// passed through protected mode may have left DS and ES at 64 KB.
extern bool FlatLimitsHeld;

// While flat mode is on and a software interrupt has run since the limits were last given: DS, ES and
// GS get their 4 GB limits again. Between two bulk moves with no call in between it costs a test.
void RenewFlatLimits();

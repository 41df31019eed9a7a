// Named moments of a run that a listener may follow, so a dry run walks the program's own steps
// instead of copies of them. The program itself never listens.
#pragma once

#include <stdint.h>

enum TracePoint : uint8_t {
    TraceBoardRead,        // BoardId read, before it is judged
    TraceFlashSized,       // ImageSize read, before it is judged
    TracePasswordAsked,    // the console prompt is about to read a password; result: the attempt, from 0
    TraceImageJudged,      // LoadImage came back; result: its LoadOutcome
    TraceChecksumChecked,  // the staged image against the key's checksum list; result: its ChecksumVerdict
    TraceAcPowerChecked,   // the checks of /U, in their order; result: 1 passed, 0 stopped the update
    TracePasswordChecked,
    TraceImageFileChecked,
    TraceUpgradePathChecked,
    TraceImageLoadChecked,
};

// Null unless something listens.
extern void (*TraceListener)(TracePoint point, uint8_t result);

void Trace(TracePoint point, uint8_t result);

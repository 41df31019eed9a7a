// How the run ended, for the run record: what it did to the flash and why, the attempts that wrote
// to it, the CMOS reset, and what start-up had learned. Noted where the run decides; written once,
// at the end of the run.
#pragma once

#include <stdint.h>

#include "base/run_record_format.h"

// What start-up has learned by the time the run ends; the record writes "-" for the rest.
enum : uint8_t { LearnedBoard = 1, LearnedPath = 2, LearnedFlashSize = 4 };

struct RunOutcomeRecord {
    RunOutcome outcome;
    RunReason reason;
    uint8_t attempts;  // attempts that wrote to the flash
    CmosResult cmos;
    uint8_t learned;        // Learned* bits
    const char* imageFile;  // the image (or microcode) file read, or null
};

extern RunOutcomeRecord RunOutcomeState;

// Once a try wrote to the flash (updated, restored, failed), its verdict stands against a later
// try that writes nothing, such as a full screen's second Update cancelled at the confirmation.
void NoteOutcome(RunOutcome outcome, RunReason reason);
void NoteAttemptsWritten(uint8_t attempts);
// `name` stays valid for the whole run.
void NoteImageFileRead(const char* name);
void NoteCmosReset(bool done);
void NoteLearned(uint8_t what);

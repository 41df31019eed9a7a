// How the run ended, for the run record: the verdict, the message that said why, the attempts.
// Filled where the program decides; written once, at the end of the run.
#pragma once

#include <stdint.h>

enum RunOutcome : uint8_t {
    OutcomeRefused,   // nothing was programmed: a check, a warning declined, the firmware said no
    OutcomeUpdated,   // the run did what it was asked
    OutcomeRestored,  // failed; the flash holds what it held before
    OutcomeFailed,    // failed; the flash could not be shown to hold the original
};

struct RunOutcomeRecord {
    uint8_t outcome;          // RunOutcome
    uint16_t reason;          // the first message shown that says why a run stops
    uint16_t declinedReason;  // the last warning (or refused password) shown: why, when nothing else said it
    uint8_t attempts;         // programming attempts started
    const char* imageFile;    // the image (or microcode) file read, or null
};

extern RunOutcomeRecord RunOutcomeState;

// Called wherever a catalogue message reaches the console or a box.
void NoteMessageShown(uint16_t number);
void NoteAttemptStarting();
// `name` stays valid for the whole run.
void NoteImageFileRead(const char* name);
void NoteOutcome(RunOutcome outcome);
// Another try of the update from the full screen. It replaces a refusal before it; once something
// was programmed, that verdict stands until another try programs.
void NoteNewTry();
// The message id the record names: 0 after an update.
uint16_t OutcomeReason();

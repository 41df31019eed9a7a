// What the engine's outcomes mean for the run record's verdict and reason, noted where they are known.
#pragma once

#include "engine/image_file.h"
#include "engine/microcode_programming.h"
#include "engine/update_procedure.h"

// A refusal of the loading; nothing for an image ready or waiting for consent.
void NoteLoadOutcome(LoadOutcome outcome);
// Also the attempts that wrote; after a written-back original, OriginalRestored decides between
// restored and failed.
void NoteProgrammingOutcome(ProgrammingOutcome outcome);
// Also notes MCU.BIN as the file read once it was opened.
void NoteMicrocodeOutcome(MicrocodeOutcome outcome);

// Set once a failed update left the flash holding neither the new image nor what it held before (a
// written-back original that did not read back whole). Only an update that succeeds clears it: a
// later try saves and restores that same mix. A machine switched off now may not start again, so no
// road powers it down while it is set.
extern bool FlashNotWhole;
// What the run tells the user to do while the flash is not whole: another update, or, when the
// firmware refused the image as older, an update with a newer one.
extern uint16_t NotWholeAdvice;

// What the engine's outcomes mean for the run record's verdict.
#pragma once

#include "engine/microcode_programming.h"
#include "engine/update_procedure.h"

// After a written-back original, OriginalRestored decides between restored and failed.
void NoteProgrammingOutcome(ProgrammingOutcome outcome);
// Also notes MCU.BIN as the file read once it was opened.
void NoteMicrocodeOutcome(MicrocodeOutcome outcome);

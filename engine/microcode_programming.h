// The microcode area: MCU.BIN's first 128 KB to flash offsets 0x10000 and 0x20000.
#pragma once

#include <stdint.h>

#include "engine/update_procedure.h"

extern const char MicrocodeFileName[];

enum MicrocodeOutcome : uint8_t {
    MicrocodeProgrammed,
    MicrocodeFileMissing,
    MicrocodeFileShort,         // shorter than the area, or unreadable
    MicrocodeFileDamaged,       // not the file the key's checksum list names
    MicrocodeAreaOutsideFlash,  // the flash ends before the area does
    MicrocodeAreaUnreadable,    // no two reads of the area agreed: nothing was written
    MicrocodeRestored,          // three attempts failed; the area holds what it held before
    MicrocodeNotRestored,
};

// Where a variant shows progress; a null entry shows nothing. Filled by name, never by position.
struct MicrocodeReport {
    void (*staged)() = nullptr;
    void (*pieceStarting)(UpdatePass pass, uint16_t piece) = nullptr;
    void (*attemptFailed)() = nullptr;
    void (*restoreStarting)() = nullptr;
};

// Stages the whole file and saves the area before anything is written, then programs it piece
// by piece and reads it back, up to three times; after that writes the saved area back.
MicrocodeOutcome ProgramMicrocode(const MicrocodeReport& report);

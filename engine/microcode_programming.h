// The microcode area: MCU.BIN's first 128 KB to flash offsets 0x10000 and 0x20000.
#pragma once

#include <stdint.h>

enum MicrocodeOutcome : uint8_t {
    MicrocodeProgrammed,
    MicrocodeFileMissing,
    MicrocodeFileShort,  // shorter than the area, or unreadable
    MicrocodeWriteFailed,
};

// Where a variant shows progress; a null entry shows nothing.
struct MicrocodeReport {
    void (*staged)();
    void (*pieceStarting)(uint16_t piece);
};

// Stages the whole file before anything is written, then programs it piece by piece.
MicrocodeOutcome ProgramMicrocode(const MicrocodeReport& report);

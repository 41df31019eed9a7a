// The microcode update (/M): MCU.BIN's first 128 KB to flash offsets 0x10000 and 0x20000.
#include "base/console.h"
#include "base/open_files.h"
#include "modes/unattended/batch_update.h"
#include "engine/compatibility.h"
#include "engine/file_staging.h"
#include "engine/flash_transfer.h"
#include "engine/physical_copy.h"
#include "platform/platform.h"

namespace {

enum : uint32_t { MicrocodePieces = 2, MicrocodeFlashOffset = 0x10000 };

const char MicrocodeFileName[] = "MCU.BIN";

}  // namespace

// 0 after success and 1 after any failure, as for the BIOS update.
uint8_t RunMicrocodeUpdate()
{
    if (!CheckAcPower()) return 1;
    const int16_t file = OpenProgramFile(MicrocodeFileName);
    if (file < 0) {
        PrintMessageLine(31);
        return 1;
    }
    // Staged whole before anything is written.
    const bool staged = StageFileInNewImageArea(file, MicrocodePieces * FlashPieceSize);
    CloseProgramFile(file);
    if (!staged) {
        PrintMessageLine(39);
        PrintMessageLine(40);
        return 1;
    }
    PrintMessageLine(75);
    const uint32_t buffer = LinearAddress(TransferBuffer);
    for (uint32_t piece = 0; piece < MicrocodePieces; ++piece) {
        CopyFromPhysical(buffer, NewImageArea, piece * FlashPieceSize, FlashPieceSize);
        PrintFormatted(19, int(piece));
        if (!WriteFromTransferBuffer(MicrocodeFlashOffset + piece * FlashPieceSize, FlashPieceSize)) {
            PrintMessagesAs("\n%s\n", 13);
            return 1;
        }
    }
    PrintMessagesAs("%s %s\n", 54, 53);
    return 0;
}

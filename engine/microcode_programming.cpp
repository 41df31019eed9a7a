// The microcode area: MCU.BIN staged whole, then written in 64 KB pieces.
#include "engine/microcode_programming.h"

#include "base/open_files.h"
#include "engine/file_staging.h"
#include "engine/flash_transfer.h"
#include "engine/physical_copy.h"

namespace {

enum : uint32_t { MicrocodePieces = 2, MicrocodeFlashOffset = 0x10000 };

const char MicrocodeFileName[] = "MCU.BIN";

}  // namespace

MicrocodeOutcome ProgramMicrocode(const MicrocodeReport& report)
{
    const int16_t file = OpenProgramFile(MicrocodeFileName);
    if (file < 0) return MicrocodeFileMissing;
    const bool staged = StageFileInNewImageArea(file, MicrocodePieces * FlashPieceSize);
    CloseProgramFile(file);
    if (!staged) return MicrocodeFileShort;
    if (report.staged != nullptr) report.staged();
    const uint32_t buffer = LinearAddress(TransferBuffer);
    for (uint16_t piece = 0; piece < MicrocodePieces; ++piece) {
        CopyFromPhysical(buffer, NewImageArea, piece * FlashPieceSize, FlashPieceSize);
        if (report.pieceStarting != nullptr) report.pieceStarting(piece);
        if (!WriteFromTransferBuffer(MicrocodeFlashOffset + piece * FlashPieceSize, FlashPieceSize))
            return MicrocodeWriteFailed;
    }
    return MicrocodeProgrammed;
}

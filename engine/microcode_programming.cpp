// The microcode area: MCU.BIN staged whole and the area saved, then written in 64 KB pieces and
// read back; the saved area goes back when three attempts fail.
#include "engine/microcode_programming.h"

#include "base/open_files.h"
#include "engine/checksum_list.h"
#include "engine/file_staging.h"
#include "engine/flash_transfer.h"
#include "platform/platform.h"

const char MicrocodeFileName[] = "MCU.BIN";

namespace {

enum : uint32_t {
    MicrocodePieces = 2,
    MicrocodeFlashOffset = 0x10000,
    MicrocodeSize = MicrocodePieces * FlashPieceSize
};
enum : uint8_t { Attempts = 3, PieceTries = 3, SavingReads = 4 };

void Notify(void (*hook)())
{
    if (hook != nullptr) hook();
}

void NotifyPiece(const MicrocodeReport& report, UpdatePass pass, uint16_t piece)
{
    if (report.pieceStarting != nullptr) report.pieceStarting(pass, piece);
}

bool SameArea(uint32_t a, uint32_t b) { return SamePhysical(a, b, MicrocodeSize); }

// The area at the same flash offsets in SavedBiosArea; two reads must agree.
bool SaveArea()
{
    const uint32_t saved = SavedBiosArea + MicrocodeFlashOffset;
    const uint32_t readBack = ReadBackArea + MicrocodeFlashOffset;
    if (!ReadFlashRange(SavedBiosArea, MicrocodeFlashOffset, MicrocodeSize)) return false;
    for (uint8_t read = 1; read < SavingReads; ++read) {
        if (!ReadFlashRange(ReadBackArea, MicrocodeFlashOffset, MicrocodeSize)) return false;
        if (SameArea(readBack, saved)) return true;
        CopyPhysical(saved, readBack, MicrocodeSize);
    }
    return false;
}

// Every piece from `source` (the staged file or the saved area), each asked up to three times;
// true when the area then reads back as `source`. Notes why an attempt failed.
bool WriteArea(const MicrocodeReport& report, UpdatePass pass, uint32_t source)
{
    const uint32_t buffer = LinearAddress(TransferBuffer);
    bool wrote = false;
    for (uint16_t piece = 0; piece < MicrocodePieces; ++piece) {
        CopyPhysical(buffer, source + piece * FlashPieceSize, FlashPieceSize);
        NotifyPiece(report, pass, piece);
        bool done = false;
        for (uint8_t attempt = 0; attempt < PieceTries && !done; ++attempt)
            done = WriteFromTransferBuffer(MicrocodeFlashOffset + piece * FlashPieceSize, FlashPieceSize);
        if (pass != PassUpdating) continue;
        // A new piece that will not go in ends the attempt; a saved piece that will not is passed,
        // since every other piece written back is one less that differs.
        if (!done) {
            LastAttemptFailure = AttemptWriteFailed;
            return false;
        }
        if (!wrote) ++AttemptsWritten;
        wrote = true;
    }
    if (ReadFlashRange(ReadBackArea, MicrocodeFlashOffset, MicrocodeSize) &&
        SameArea(ReadBackArea + MicrocodeFlashOffset, source))
        return true;
    if (pass == PassUpdating) LastAttemptFailure = AttemptVerifyFailed;
    return false;
}

}  // namespace

MicrocodeOutcome ProgramMicrocode(const MicrocodeReport& report)
{
    AttemptsWritten = 0;
    if (ImageSize < MicrocodeFlashOffset + MicrocodeSize) return MicrocodeAreaOutsideFlash;
    const int16_t file = OpenProgramFile(MicrocodeFileName);
    if (file < 0) return MicrocodeFileMissing;
    const bool staged = StageFileInNewImageArea(file, MicrocodeSize);
    CloseProgramFile(file);
    if (!staged) return MicrocodeFileShort;
    if (CheckStagedFile(MicrocodeFileName, NewImageArea, MicrocodeSize) == ChecksumDamaged) return MicrocodeFileDamaged;
    if (!SaveArea()) return MicrocodeAreaUnreadable;
    Notify(report.staged);
    for (uint8_t attempt = 0; attempt < Attempts; ++attempt) {
        if (WriteArea(report, PassUpdating, NewImageArea)) return MicrocodeProgrammed;
        Notify(report.attemptFailed);
    }
    Notify(report.restoreStarting);
    const uint32_t saved = SavedBiosArea + MicrocodeFlashOffset;
    for (uint8_t attempt = 0; attempt < Attempts; ++attempt) {
        if (WriteArea(report, PassRecovering, saved)) return MicrocodeRestored;
    }
    return MicrocodeNotRestored;
}

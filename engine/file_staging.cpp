// Files reach extended memory in 64 KB pieces through TransferBuffer.
#include "engine/file_staging.h"

#include "engine/flash_transfer.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { FileItemSize = 32768 };

uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

}  // namespace

bool StageFileInNewImageArea(int16_t file, uint32_t length)
{
    const uint32_t buffer = LinearAddress(TransferBuffer);
    for (uint32_t offset = 0; offset < length; offset += FlashPieceSize) {
        // The last piece may be shorter: a flash need only be a whole number of 4 KB banks.
        const uint32_t piece = Smaller(FlashPieceSize, length - offset);
        for (uint32_t item = 0; item < piece; item += FileItemSize) {
            const uint16_t count = uint16_t(Smaller(FileItemSize, piece - item));
            if (DosReadFileToLinear(file, buffer + item, count) != count) return false;
        }
        CopyPhysical(NewImageArea + offset, buffer, piece);
    }
    return true;
}

// Files reach extended memory in 64 KB pieces through TransferBuffer.
#include "engine/file_staging.h"

#include "engine/flash_transfer.h"
#include "engine/physical_copy.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { FileItemSize = 32768 };

}  // namespace

bool StageFileInNewImageArea(int16_t file, uint32_t length)
{
    const uint32_t buffer = LinearAddress(TransferBuffer);
    for (uint32_t offset = 0; offset < length; offset += FlashPieceSize) {
        for (uint32_t item = 0; item < 2; ++item) {
            if (DosReadFileToLinear(file, buffer + item * FileItemSize, FileItemSize) != FileItemSize) return false;
        }
        CopyToPhysical(buffer, NewImageArea, offset, FlashPieceSize);
    }
    return true;
}

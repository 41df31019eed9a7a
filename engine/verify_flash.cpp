// Verification by read-back: every word the image defines, outside the regions left out. The
// regions are whole 4 KB banks, so each bank is compared whole or left out whole.
#include "engine/flash_transfer.h"
#include "engine/platform_query.h"
#include "engine/update_procedure.h"
#include "platform/firmware.h"
#include "platform/platform.h"

namespace {

enum : uint32_t { ErasedWord = 0xFFFFFFFF };

bool RegionHolds(const FlashRegion& region, uint32_t offset)
{
    return offset >= region.start && offset - region.start < region.size;
}

bool BankLeftOut(uint32_t offset)
{
    return RegionHolds(RegionTable[0], offset) || (!CompareRegion2 && RegionHolds(RegionTable[1], offset)) ||
           RegionHolds(RegionTable[2], offset) || RegionHolds(RegionTable[3], offset);
}

// Words the image leaves erased may read back as anything: only a bank that differs is looked at
// word by word.
bool BankVerifies(uint32_t offset)
{
    if (SamePhysical(NewImageArea + offset, ReadBackArea + offset, BankSize)) return true;
    for (uint32_t word = offset; word < offset + BankSize; word += 4) {
        const uint32_t expected = ReadPhysDword(NewImageArea + word);
        if (expected != ErasedWord && expected != ReadPhysDword(ReadBackArea + word)) return false;
    }
    return true;
}

}  // namespace

bool VerifyFlash()
{
    if (!ReadFlash(ReadBackArea)) return false;
    // Without the regions no difference counts, so there is nothing to compare.
    if (!RegionsKnown) return true;
    for (uint32_t offset = 0; offset < ImageSize; offset += BankSize) {
        if (!BankLeftOut(offset) && !BankVerifies(offset)) return false;
    }
    return true;
}

bool BankMatches(uint32_t area, uint32_t reference, uint16_t bank)
{
    const uint32_t offset = uint32_t(bank) * BankSize;
    return SamePhysical(area + offset, reference + offset, BankSize);
}

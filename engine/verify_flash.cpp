// Verification by read-back: every word the image defines, outside the regions left out.
#include "engine/flash_transfer.h"
#include "engine/platform_query.h"
#include "engine/update_procedure.h"
#include "platform/firmware.h"
#include "platform/platform.h"

namespace {

enum : uint32_t { ErasedWord = 0xFFFFFFFF };

struct OffsetRange {
    uint32_t first;
    uint32_t last;  // inclusive
    bool present;
};

OffsetRange RangeOf(const FlashRegion& region, bool present)
{
    return OffsetRange{region.start, region.start + region.size - 1, present};
}

bool Contains(const OffsetRange& range, uint32_t offset)
{
    return range.present && offset >= range.first && offset <= range.last;
}

}  // namespace

bool VerifyFlash()
{
    if (!ReadFlash(ReadBackArea)) return false;
    // Without the regions no difference counts, so there is nothing to compare.
    if (!RegionsKnown) return true;
    const OffsetRange skipped[] = {
        RangeOf(RegionTable[0], true),
        RangeOf(RegionTable[1], !CompareRegion2),
        RangeOf(RegionTable[2], RegionTable[2].size != 0),
        RangeOf(RegionTable[3], RegionTable[3].size != 0),
    };
    for (uint32_t offset = 0; offset < ImageSize; offset += 4) {
        bool skip = false;
        for (const OffsetRange& range : skipped) skip = skip || Contains(range, offset);
        if (skip) continue;
        const uint32_t expected = ReadPhysDword(NewImageArea + offset);
        if (expected != ErasedWord && expected != ReadPhysDword(ReadBackArea + offset)) return false;
    }
    return true;
}

bool BankMatches(uint32_t area, uint32_t reference, uint16_t bank)
{
    const uint32_t first = uint32_t(bank) * BankSize;
    for (uint32_t offset = first; offset < first + BankSize; offset += 4) {
        if (ReadPhysDword(area + offset) != ReadPhysDword(reference + offset)) return false;
    }
    return true;
}

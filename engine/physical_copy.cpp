// Copies through flat real mode: conventional memory is physical memory below 1 MB, so a copy
// in either direction is one move between two physical addresses, four bytes per access.
#include "engine/physical_copy.h"

#include "platform/platform.h"

namespace {

void MovePhysical(uint32_t destination, uint32_t source, uint32_t count)
{
    uint32_t i = 0;
    for (; count - i >= 4; i += 4) WritePhysDword(destination + i, ReadPhysDword(source + i));
    for (; i < count; ++i) WritePhysByte(destination + i, ReadPhysByte(source + i));
}

}  // namespace

void CopyPhysical(uint32_t destination, uint32_t source, uint32_t count) { MovePhysical(destination, source, count); }

void CopyFromPhysical(uint32_t conventional, uint32_t base, uint32_t offset, uint32_t count)
{
    MovePhysical(conventional, base + offset, count);
}

void CopyToPhysical(uint32_t conventional, uint32_t base, uint32_t offset, uint32_t count)
{
    MovePhysical(base + offset, conventional, count);
}

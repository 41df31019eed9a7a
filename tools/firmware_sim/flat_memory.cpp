// FS with a 4 GB limit, given once at load, and copies between physical memory and the simulator's data.
#include "tools/firmware_sim/flat_memory.h"

#include "platform/dos/near_pointer.h"
#include "platform/dos/segment_limit.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { FastA20Port = 0x92 };
enum : uint8_t { FastA20Open = 0x02, FastResetBit = 0x01 };

uint16_t OwnSegment()
{
    uint16_t segment;
    // The simulator's own segment, for the linear address of its data.
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint32_t LinearOf(const void* pointer) { return (uint32_t(OwnSegment()) << 4) + NearOffset(pointer); }

void FlatCopy(uint32_t from, uint32_t to, uint16_t count)
{
    uint16_t i = 0;
    for (; i + 4 <= count; i += 4) FlatWrite32(to + i, FlatRead32(from + i));
    for (; i < count; ++i) FlatWrite8(to + i, FlatRead8(from + i));
}

}  // namespace

void EnterFlatFs()
{
    const uint32_t flags = DisableInterrupts();
    OutPort8(FastA20Port, uint8_t((InPort8(FastA20Port) | FastA20Open) & ~FastResetBit));
    LoadSegmentLimit(SegmentRegister::Fs, SegmentLimit::Flat4GB);
    RestoreInterrupts(flags);
}

void FlatCopyIn(uint32_t from, void* to, uint16_t count) { FlatCopy(from, LinearOf(to), count); }

void FlatCopyOut(const void* from, uint32_t to, uint16_t count) { FlatCopy(LinearOf(from), to, count); }

void FlatFill(uint32_t to, uint8_t value, uint32_t count)
{
    const uint32_t pattern = value * 0x01010101u;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) FlatWrite32(to + i, pattern);
    for (; i < count; ++i) FlatWrite8(to + i, value);
}

// Binary files through DOS handles.
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

namespace {

const uint8_t OpenReadOnly = 0x00;
const uint8_t SeekFromStart = 0x00;

// Both readers end here. A zero segment makes the gateway fill in the program's own DS, which is
// how DosReadFile reaches its buffer. Carry gives -1; otherwise the count read, which is short
// near the end of the file and 0 at it. The 32-bit result keeps counts above 32767 positive.
int32_t ReadInto(int16_t handle, uint16_t segment, uint16_t offset, uint16_t count)
{
    Registers regs{};
    regs.a.h = 0x3F;
    regs.b.x = uint16_t(handle);
    regs.c.x = count;
    regs.ds = segment;
    regs.d.x = offset;
    CallInterrupt(0x21, regs);
    return regs.carry ? -1 : int32_t(regs.a.x);
}

}  // namespace

int16_t DosOpenFile(const char* name)
{
    Registers regs{};
    regs.a.h = 0x3D;
    regs.a.l = OpenReadOnly;
    regs.d.x = NearOffset(name);
    CallInterrupt(0x21, regs);
    return regs.carry ? -1 : int16_t(regs.a.x);
}

int32_t DosReadFile(int16_t handle, void* buffer, uint16_t count)
{
    return ReadInto(handle, 0, NearOffset(buffer), count);
}

int32_t DosReadFileToLinear(int16_t handle, uint32_t linear, uint16_t count)
{
    // 0x12345 becomes segment 0x1234, offset 5. The address must lie below 1 MB, as the cast drops
    // higher bits.
    return ReadInto(handle, uint16_t(linear >> 4), uint16_t(linear & 15), count);
}

bool DosSeekFile(int16_t handle, uint32_t position)
{
    Registers regs{};
    regs.a.h = 0x42;
    regs.a.l = SeekFromStart;
    regs.b.x = uint16_t(handle);
    // The position travels as CX:DX: 0x12345 gives CX = 1, DX = 0x2345.
    regs.c.x = uint16_t(position >> 16);
    regs.d.x = uint16_t(position);
    CallInterrupt(0x21, regs);
    return !regs.carry;
}

void DosCloseFile(int16_t handle)
{
    Registers regs{};
    regs.a.h = 0x3E;
    regs.b.x = uint16_t(handle);
    CallInterrupt(0x21, regs);
}

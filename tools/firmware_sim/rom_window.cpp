// The S3 linear-address window (CRTC registers 58h-5Ah) placed over the top of the 4 GB space.
// In text mode the frame buffer repeats every 256 KB, and its first 128 KB hold the text pages and
// the fonts; the header is put 128 KB to 192 KB into the window, which the screen never uses.
#include "tools/firmware_sim/rom_window.h"

#include "platform/platform.h"
#include "tools/firmware_sim/flat_memory.h"

namespace {

enum : uint16_t { CrtcIndex = 0x3D4, CrtcData = 0x3D5 };
enum : uint8_t {
    RegisterLock1 = 0x38,
    RegisterLock2 = 0x39,
    LinearControl = 0x58,
    WindowHigh = 0x59,
    WindowLow = 0x5A,
    Unlock1 = 0x48,
    Unlock2 = 0xA5,
    LinearEnable = 0x10,
};
enum : uint32_t { UnusedFrameBufferStart = 0x20000 };

void WriteCrtc(uint8_t index, uint8_t value)
{
    OutPort8(CrtcIndex, index);
    OutPort8(CrtcData, value);
}

uint8_t ReadCrtc(uint8_t index)
{
    OutPort8(CrtcIndex, index);
    return InPort8(CrtcData);
}

}  // namespace

bool OpenRomWindow(uint32_t address)
{
    const uint32_t window = (address - UnusedFrameBufferStart) & 0xFFFF0000u;
    WriteCrtc(RegisterLock1, Unlock1);
    WriteCrtc(RegisterLock2, Unlock2);
    WriteCrtc(LinearControl, uint8_t(ReadCrtc(LinearControl) | LinearEnable));
    WriteCrtc(WindowHigh, uint8_t(window >> 24));
    WriteCrtc(WindowLow, uint8_t(window >> 16));
    const uint8_t probe = uint8_t(~FlatRead8(address));
    FlatWrite8(address, probe);
    return FlatRead8(address) == probe;
}

void ShowInRomWindow(uint32_t address, const uint8_t* bytes, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) FlatWrite8(address + i, bytes[i]);
}

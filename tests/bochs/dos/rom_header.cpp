// FWSIM's window for the running BIOS's header, on Bochs: no memory just below 4 GB takes a write
// there, so the test builds the ROM image Bochs maps at the top from the running flash (its first
// 128 KB, then Bochs's own BIOS) and this window is that ROM, holding the header from the start.
#include "tools/firmware_sim/flat_memory.h"
#include "tools/firmware_sim/rom_window.h"

namespace {

enum : uint8_t { HeaderProbe = 16 };

}  // namespace

// Open when the ROM there holds something: unmapped memory reads as all ones.
bool OpenRomWindow(uint32_t address)
{
    for (uint8_t i = 0; i < HeaderProbe; ++i) {
        if (FlatRead8(address + i) != 0xFF) return true;
    }
    return false;
}

// A ROM keeps what it holds: the header the test put there, which the flash held at boot.
void ShowInRomWindow(uint32_t, const uint8_t*, uint16_t) {}

// Little-endian fields in physical memory, written and read byte by byte.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Builds wider accesses out of the platform's single-byte calls, the 32-bit write from two 16-bit
// ones, so a field needs no alignment.
inline void PutPhys16(uint32_t address, uint16_t value)
{
    WritePhysByte(address, uint8_t(value));
    WritePhysByte(address + 1, uint8_t(value >> 8));
}

inline void PutPhys32(uint32_t address, uint32_t value)
{
    PutPhys16(address, uint16_t(value));
    PutPhys16(address + 2, uint16_t(value >> 16));
}

inline uint32_t GetPhys32(uint32_t address)
{
    uint32_t value = 0;
    // Runs from the highest address down, so the byte at `address` ends up lowest: 78 56 34 12 in
    // memory gives 0x12345678.
    for (uint8_t i = 4; i > 0; --i) value = (value << 8) | ReadPhysByte(address + i - 1);
    return value;
}

inline void FillPhys(uint32_t address, uint8_t value, uint32_t count)
{
    // A count of 0 writes nothing.
    for (uint32_t i = 0; i < count; ++i) WritePhysByte(address + i, value);
}

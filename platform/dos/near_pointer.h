// Offsets and linear addresses of the program's own data, as DOS, the BIOS and physical moves take them.
#pragma once

#include <stdint.h>

// Pointers are 32 bits wide under -m16 but the program lives in one 64 KB segment.
inline uint16_t NearOffset(const void* pointer) { return uint16_t(uintptr_t(pointer)); }

// The one segment a .COM's code and data share (CS = DS = ES = SS).
inline uint16_t ProgramSegment()
{
    uint16_t segment;
    // CS: right whatever DS a handler was entered with.
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

inline uint32_t ProgramLinear(const void* pointer) { return (uint32_t(ProgramSegment()) << 4) + NearOffset(pointer); }

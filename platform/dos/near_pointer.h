// Offsets of the program's own data, as DOS and the BIOS take them in a register beside its segment.
#pragma once

#include <stdint.h>

// Pointers are 32 bits wide under -m16 but the program lives in one 64 KB segment.
inline uint16_t NearOffset(const void* pointer) { return uint16_t(uintptr_t(pointer)); }

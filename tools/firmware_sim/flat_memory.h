// Physical memory for the resident simulator: FS carries a 4 GB limit, set once at load, and holds
// segment 0 while a handler runs. The program's GS is never touched.
#pragma once

#include <stdint.h>

// At load: opens A20 (keeping port 92h's other bits) and leaves FS = 0 with a 4 GB limit.
void EnterFlatFs();

inline uint8_t FlatRead8(uint32_t address)
{
    uint8_t value;
    // One byte at FS = 0 plus a 32-bit offset.
    asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(address) : "memory");
    return value;
}

inline void FlatWrite8(uint32_t address, uint8_t value)
{
    // One byte at FS = 0 plus a 32-bit offset.
    asm volatile("movb %1, %%fs:(%0)" : : "r"(address), "q"(value) : "memory");
}

inline uint32_t FlatRead32(uint32_t address)
{
    uint32_t value;
    // One dword at FS = 0 plus a 32-bit offset.
    asm volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(address) : "memory");
    return value;
}

inline void FlatWrite32(uint32_t address, uint32_t value)
{
    // One dword at FS = 0 plus a 32-bit offset.
    asm volatile("movl %1, %%fs:(%0)" : : "r"(address), "r"(value) : "memory");
}

// Between physical memory and the simulator's own data (its code segment), a range at a time.
void FlatCopyIn(uint32_t from, void* to, uint16_t count);
void FlatCopyOut(const void* from, uint32_t to, uint16_t count);
// Whether physical memory at `address` holds `bytes`.
bool FlatSame(uint32_t address, const void* bytes, uint16_t count);
void FlatFill(uint32_t to, uint8_t value, uint32_t count);

// The simulator's own data to a place in conventional memory, through a segment of its own: no 4 GB
// limit to give first.
void CopyToSegment(const void* from, uint16_t segment, uint16_t offset, uint16_t count);

// Between two places in physical memory, a dword at a time through FS alone: DS, ES and GS keep the
// limits the caller gave them, so a program's flat mode neither loses nor gains a limit in a handler.
void FlatMove(uint32_t from, uint32_t to, uint32_t count);
bool FlatSameRange(uint32_t a, uint32_t b, uint32_t count);
// 32-bit sum of the little-endian words at `address`; `count` a multiple of 4.
uint32_t FlatSum(uint32_t address, uint32_t count);

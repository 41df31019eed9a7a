// FS with a 4 GB limit through one brief trip into protected mode, at load only.
#include "tools/firmware_sim/flat_memory.h"

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

namespace {

// Null, then a 4 GB read/write data segment (16-bit, page granular).
alignas(8) uint8_t descriptors[16] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0x8F, 0x00,
};

struct [[gnu::packed]] TablePointer {
    uint16_t limit;
    uint32_t base;
};

TablePointer tablePointer = {sizeof descriptors - 1, 0};

enum : uint16_t { FlatSelector = 0x08, FastA20Port = 0x92 };
enum : uint8_t { FastA20Open = 0x02, FastResetBit = 0x01 };

uint16_t OwnSegment()
{
    uint16_t segment;
    // The simulator's own segment, for the table's linear base and near pointers.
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

void LoadFsZero()
{
    // A real-mode load changes FS's base only; its limit stays.
    asm volatile("movw %0, %%fs" : : "r"(uint16_t(0)));
}

void EnterFlatFs()
{
    const uint32_t flags = DisableInterrupts();
    OutPort8(FastA20Port, uint8_t((InPort8(FastA20Port) | FastA20Open) & ~FastResetBit));
    tablePointer.base = LinearOf(descriptors);
    // PE on, short jump, FS := 4 GB selector (its limit stays cached), PE off, short jump.
    asm volatile(
        "lgdtl %[pointer]\n\t"
        "movl %%cr0, %%eax\n\t"
        "orb $1, %%al\n\t"
        "movl %%eax, %%cr0\n\t"
        "jmp 1f\n"
        "1:\n\t"
        "movw %[selector], %%fs\n\t"
        "andb $0xFE, %%al\n\t"
        "movl %%eax, %%cr0\n\t"
        "jmp 2f\n"
        "2:"
        :
        : [pointer] "m"(tablePointer), [selector] "r"(uint16_t(FlatSelector))
        : "eax", "memory", "cc");
    LoadFsZero();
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

// The descriptor table and the trip into protected mode behind flat real mode.
#include "platform/dos/segment_limit.h"

#include "platform/dos/near_pointer.h"

namespace {

// Null, 4 GB data (16-bit, page granular), 64 KB data. Writable: the processor sets the accessed
// bit of a descriptor it loads.
alignas(8) uint8_t descriptorTable[24] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
    0x00, 0x92, 0x8F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0x00, 0x00,
};

struct [[gnu::packed]] TablePointer {
    uint16_t limit;
    uint32_t base;
};

TablePointer tablePointer = {sizeof descriptorTable - 1, 0};

const uint16_t FlatSelector = 0x08;
const uint16_t RealSelector = 0x10;

void LoadZero(SegmentRegister which)
{
    // A real-mode load changes the base only; the limit from protected mode stays.
    if (which == SegmentRegister::Fs) asm volatile("movw %0, %%fs" : : "r"(uint16_t(0)));
    else if (which != SegmentRegister::Es) asm volatile("movw %0, %%gs" : : "r"(uint16_t(0)));
}

}  // namespace

void LoadSegmentLimit(SegmentRegister which, SegmentLimit limit)
{
    tablePointer.base = ProgramLinear(descriptorTable);
    const uint16_t selector = limit == SegmentLimit::Flat4GB ? FlatSelector : RealSelector;
    // PE on, short jump, the asked registers := selector (their limits stay cached), PE off, short
    // jump, DS and ES back to their real-mode segments.
    asm volatile(
        "lgdtl %[pointer]\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movl %%cr0, %%eax\n\t"
        "orb $1, %%al\n\t"
        "movl %%eax, %%cr0\n\t"
        "jmp 1f\n"
        "1:\n\t"
        "testb $1, %[set]\n\t"
        "jz 2f\n\t"
        "movw %[selector], %%fs\n"
        "2:\n\t"
        "testb $2, %[set]\n\t"
        "jz 3f\n\t"
        "movw %[selector], %%gs\n"
        "3:\n\t"
        "testb $4, %[set]\n\t"
        "jz 4f\n\t"
        "movw %[selector], %%ds\n\t"
        "movw %[selector], %%es\n"
        "4:\n\t"
        "testb $8, %[set]\n\t"
        "jz 6f\n\t"
        "movw %[selector], %%es\n"
        "6:\n\t"
        "andb $0xFE, %%al\n\t"
        "movl %%eax, %%cr0\n\t"
        "jmp 5f\n"
        "5:\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        :
        : [pointer] "m"(tablePointer), [selector] "r"(selector), [set] "q"(uint8_t(which))
        : "eax", "memory", "cc");
    LoadZero(which);
}

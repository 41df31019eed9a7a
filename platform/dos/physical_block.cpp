// Bulk physical access: one 32-bit string instruction (or one tight loop) per range, with DS and ES
// at segment 0 and the 4 GB limits flat real mode gave them.
#include "platform/dos/flat_mode.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

void CopyPhysical(uint32_t destination, uint32_t source, uint32_t count)
{
    RenewFlatLimits();
    // DS:ESI to ES:EDI, dwords then the bytes left, DS and ES put back after.
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%ds\n\t"
        "movw %%ax, %%es\n\t"
        "movl %%edx, %%ecx\n\t"
        "shrl $2, %%ecx\n\t"
        "addr32 rep movsl\n\t"
        "movl %%edx, %%ecx\n\t"
        "andl $3, %%ecx\n\t"
        "addr32 rep movsb\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+S"(source), "+D"(destination)
        : "d"(count)
        : "eax", "ecx", "memory", "cc");
}

bool SamePhysical(uint32_t a, uint32_t b, uint32_t count)
{
    RenewFlatLimits();
    uint8_t same;
    // REPE CMPSD over the dwords, then over the bytes left; ZF stays set only when all agree.
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%ds\n\t"
        "movw %%ax, %%es\n\t"
        "movl %%edx, %%ecx\n\t"
        "shrl $2, %%ecx\n\t"
        "cmpl %%ecx, %%ecx\n\t"
        "addr32 repe cmpsl\n\t"
        "jne 1f\n\t"
        "movl %%edx, %%ecx\n\t"
        "andl $3, %%ecx\n\t"
        "cmpl %%ecx, %%ecx\n\t"
        "addr32 repe cmpsb\n"
        "1:\n\t"
        "sete %%al\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "=a"(same), "+S"(a), "+D"(b)
        : "d"(count)
        : "ecx", "memory", "cc");
    return same != 0;
}

uint32_t SumPhysicalDwords(uint32_t address, uint32_t count)
{
    RenewFlatLimits();
    uint32_t sum = 0;
    // No string instruction adds: ADD of each dword at DS = 0 plus ESI, 64 a round (a bank is 16
    // rounds), then the dwords left one at a time; the loops stay inside the asm.
    asm volatile(
        "pushw %%ds\n\t"
        "pushw $0\n\t"
        "popw %%ds\n\t"
        "movl %%ecx, %%eax\n\t"
        "shrl $8, %%ecx\n\t"
        "jz 2f\n"
        "1:\n\t"
        ".set .Lsummed, 0\n\t"
        ".rept 64\n\t"
        "addl .Lsummed(%%esi), %%edx\n\t"
        ".set .Lsummed, .Lsummed + 4\n\t"
        ".endr\n\t"
        "addl $256, %%esi\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n"
        "2:\n\t"
        "andl $252, %%eax\n\t"
        "jz 4f\n"
        "3:\n\t"
        "addl (%%esi), %%edx\n\t"
        "addl $4, %%esi\n\t"
        "subl $4, %%eax\n\t"
        "jnz 3b\n"
        "4:\n\t"
        "popw %%ds"
        : "+d"(sum), "+S"(address), "+c"(count)
        :
        : "eax", "memory", "cc");
    return sum;
}

void FillPhysical(uint32_t address, uint8_t value, uint32_t count)
{
    RenewFlatLimits();
    // STOSB over ES:EDI with ES = 0.
    asm volatile(
        "pushw %%es\n\t"
        "xorw %%dx, %%dx\n\t"
        "movw %%dx, %%es\n\t"
        "addr32 rep stosb\n\t"
        "popw %%es"
        : "+D"(address), "+c"(count)
        : "a"(value)
        : "edx", "memory", "cc");
}

void WriteProgramToPhysical(uint32_t address, const void* bytes, uint16_t count)
{
    CopyPhysical(address, ProgramLinear(bytes), count);
}

void ReadPhysicalToProgram(void* bytes, uint32_t address, uint16_t count)
{
    CopyPhysical(ProgramLinear(bytes), address, count);
}

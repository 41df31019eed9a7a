// FS with a 4 GB limit, given once at load, and moves between physical memory and the simulator's
// data. A string instruction writes through ES only, which has no 4 GB limit of ours: reads from
// physical memory are one MOVS or CMPS with an FS source, writes a loop through FS.
#include "tools/firmware_sim/flat_memory.h"

#include "platform/dos/near_pointer.h"
#include "platform/dos/segment_limit.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { FastA20Port = 0x92 };
enum : uint8_t { FastA20Open = 0x02, FastResetBit = 0x01 };

}  // namespace

void EnterFlatFs()
{
    const uint32_t flags = DisableInterrupts();
    OutPort8(FastA20Port, uint8_t((InPort8(FastA20Port) | FastA20Open) & ~FastResetBit));
    LoadSegmentLimit(SegmentRegister::Fs, SegmentLimit::Flat4GB);
    RestoreInterrupts(flags);
}

void FlatCopyIn(uint32_t from, void* to, uint16_t count)
{
    uint32_t offset = NearOffset(to);
    uint32_t left = count;
    // FS:ESI to ES:EDI with ES = CS for the while: dwords, then the bytes left.
    asm volatile(
        "pushw %%es\n\t"
        "pushw %%cs\n\t"
        "popw %%es\n\t"
        "movl %%ecx, %%edx\n\t"
        "shrl $2, %%ecx\n\t"
        "rep movsl %%fs:(%%esi), %%es:(%%edi)\n\t"
        "movl %%edx, %%ecx\n\t"
        "andl $3, %%ecx\n\t"
        "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\t"
        "popw %%es"
        : "+S"(from), "+D"(offset), "+c"(left)
        :
        : "edx", "memory", "cc");
}

void FlatCopyOut(const void* from, uint32_t to, uint16_t count)
{
    uint32_t offset = NearOffset(from);
    uint32_t rounds = count / 16u;
    // CS:ESI to FS:EDI, four dwords a round; the bytes left after.
    asm volatile(
        "jecxz 2f\n"
        "1:\n\t"
        "movl %%cs:(%%esi), %%eax\n\t"
        "movl %%eax, %%fs:(%%edi)\n\t"
        "movl %%cs:4(%%esi), %%eax\n\t"
        "movl %%eax, %%fs:4(%%edi)\n\t"
        "movl %%cs:8(%%esi), %%eax\n\t"
        "movl %%eax, %%fs:8(%%edi)\n\t"
        "movl %%cs:12(%%esi), %%eax\n\t"
        "movl %%eax, %%fs:12(%%edi)\n\t"
        "addl $16, %%esi\n\t"
        "addl $16, %%edi\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n"
        "2:"
        : "+c"(rounds), "+S"(offset), "+D"(to)
        :
        : "eax", "memory", "cc");
    const uint8_t* bytes = static_cast<const uint8_t*>(from) + (count & ~15u);
    for (uint16_t i = 0; i < (count & 15u); ++i) FlatWrite8(to + i, bytes[i]);
}

bool FlatSame(uint32_t address, const void* bytes, uint16_t count)
{
    uint32_t offset = NearOffset(bytes);
    uint32_t left = count;
    uint8_t same;
    // REPE CMPS of FS:ESI against ES:EDI with ES = CS, dwords then bytes; ZF stays set only when all agree.
    asm volatile(
        "pushw %%es\n\t"
        "pushw %%cs\n\t"
        "popw %%es\n\t"
        "movl %%ecx, %%edx\n\t"
        "shrl $2, %%ecx\n\t"
        "cmpl %%ecx, %%ecx\n\t"
        "repe cmpsl %%es:(%%edi), %%fs:(%%esi)\n\t"
        "jne 1f\n\t"
        "movl %%edx, %%ecx\n\t"
        "andl $3, %%ecx\n\t"
        "cmpl %%ecx, %%ecx\n\t"
        "repe cmpsb %%es:(%%edi), %%fs:(%%esi)\n"
        "1:\n\t"
        "sete %%al\n\t"
        "popw %%es"
        : "=a"(same), "+S"(address), "+D"(offset), "+c"(left)
        :
        : "edx", "memory", "cc");
    return same != 0;
}

void FlatFill(uint32_t to, uint8_t value, uint32_t count)
{
    const uint32_t pattern = value * 0x01010101u;
    uint32_t dwords = count / 4;
    // Each dword through FS, from the last down.
    asm volatile(
        "jecxz 2f\n"
        "1:\n\t"
        "movl %%eax, %%fs:-4(%%edi,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n"
        "2:"
        : "+c"(dwords)
        : "a"(pattern), "D"(to)
        : "memory", "cc");
    for (uint32_t i = count & ~3u; i < count; ++i) FlatWrite8(to + i, value);
}

namespace {

void GiveEsFlatLimit()
{
    const uint32_t flags = DisableInterrupts();
    LoadSegmentLimit(SegmentRegister::Es, SegmentLimit::Flat4GB);
    RestoreInterrupts(flags);
}

}  // namespace

void FlatMove(uint32_t from, uint32_t to, uint32_t count)
{
    GiveEsFlatLimit();
    uint32_t dwords = count / 4;
    // FS:ESI to ES:EDI with ES = 0: dwords, then the bytes left.
    asm volatile(
        "pushw %%es\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%es\n\t"
        "rep movsl %%fs:(%%esi), %%es:(%%edi)\n\t"
        "movl %[bytes], %%ecx\n\t"
        "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\t"
        "popw %%es"
        : "+S"(from), "+D"(to), "+c"(dwords)
        : [bytes] "d"(count % 4)
        : "eax", "memory", "cc");
}

bool FlatSameRange(uint32_t a, uint32_t b, uint32_t count)
{
    GiveEsFlatLimit();
    uint32_t dwords = count / 4;
    uint8_t same;
    // REPE CMPS of FS:ESI against ES:EDI with ES = 0, dwords then bytes; ZF stays set only when all agree.
    asm volatile(
        "pushw %%es\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%es\n\t"
        "cmpl %%ecx, %%ecx\n\t"
        "repe cmpsl %%es:(%%edi), %%fs:(%%esi)\n\t"
        "jne 1f\n\t"
        "movl %[bytes], %%ecx\n\t"
        "cmpl %%ecx, %%ecx\n\t"
        "repe cmpsb %%es:(%%edi), %%fs:(%%esi)\n"
        "1:\n\t"
        "sete %%al\n\t"
        "popw %%es"
        : "=&a"(same), "+S"(a), "+D"(b), "+c"(dwords)
        : [bytes] "d"(count % 4)
        : "memory", "cc");
    return same != 0;
}

uint32_t FlatSum(uint32_t address, uint32_t count)
{
    uint32_t sum = 0;
    uint32_t rounds = count / 16;
    // Four dwords through FS a round.
    asm volatile(
        "jecxz 2f\n"
        "1:\n\t"
        "addl %%fs:(%%esi), %%eax\n\t"
        "addl %%fs:4(%%esi), %%eax\n\t"
        "addl %%fs:8(%%esi), %%eax\n\t"
        "addl %%fs:12(%%esi), %%eax\n\t"
        "addl $16, %%esi\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n"
        "2:"
        : "+a"(sum), "+S"(address), "+c"(rounds)
        :
        : "memory", "cc");
    for (uint32_t i = 0; i < count % 16 / 4; ++i) sum += FlatRead32(address + 4 * i);
    return sum;
}

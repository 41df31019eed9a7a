// FS with a 4 GB limit, given once at load, and moves from physical memory: one MOVS or CMPS from FS
// to ES when ES is the simulator's own segment; between two physical places a dword at a time through
// FS alone, so that no other register's limit changes under the program that called.
#include "tools/firmware_sim/flat_memory.h"

#include "platform/dos/near_pointer.h"
#include "platform/dos/segment_limit.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { FastA20Port = 0x92 };
enum : uint8_t { FastA20Open = 0x02, FastResetBit = 0x01 };

// FS:ESI to ES:EDI, with ES = `segment` for the while: dwords, then the bytes left.
void MoveFromFs(uint32_t from, uint16_t segment, uint32_t to, uint32_t count)
{
    uint32_t dwords = count / 4;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "rep movsl %%fs:(%%esi), %%es:(%%edi)\n\t"
        "movl %[bytes], %%ecx\n\t"
        "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\t"
        "popw %%es"
        : "+S"(from), "+D"(to), "+c"(dwords)
        : [segment] "a"(segment), [bytes] "d"(count % 4)
        : "memory", "cc");
}

// REPE CMPS of FS:ESI against ES:EDI, ES = `segment`, dwords then bytes; ZF stays set only when all agree.
bool SameAsFs(uint32_t a, uint16_t segment, uint32_t b, uint32_t count)
{
    uint32_t dwords = count / 4;
    uint8_t same;
    asm volatile(
        "pushw %%es\n\t"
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
        : "=a"(same), "+S"(a), "+D"(b), "+c"(dwords)
        : "a"(segment), [bytes] "d"(count % 4)
        : "memory", "cc");
    return same != 0;
}

}  // namespace

void EnterFlatFs()
{
    const uint32_t flags = DisableInterrupts();
    OutPort8(FastA20Port, uint8_t((InPort8(FastA20Port) | FastA20Open) & ~FastResetBit));
    LoadSegmentLimit(SegmentRegister::Fs, SegmentLimit::Flat4GB);
    RestoreInterrupts(flags);
}

void FlatCopyIn(uint32_t from, void* to, uint16_t count) { MoveFromFs(from, ProgramSegment(), NearOffset(to), count); }

void FlatCopyOut(const void* from, uint32_t to, uint16_t count) { FlatMove(ProgramLinear(from), to, count); }

bool FlatSame(uint32_t address, const void* bytes, uint16_t count)
{
    return SameAsFs(address, ProgramSegment(), NearOffset(bytes), count);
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

void CopyToSegment(const void* from, uint16_t segment, uint16_t offset, uint16_t count)
{
    uint32_t source = NearOffset(from), target = offset, bytes = count;
    // DS:SI to ES:DI, ES = `segment` for the while.
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "rep movsb\n\t"
        "popw %%es"
        : "+S"(source), "+D"(target), "+c"(bytes)
        : [segment] "r"(segment)
        : "memory", "cc");
}

void FlatMove(uint32_t from, uint32_t to, uint32_t count)
{
    uint32_t dwords = count / 4;
    // First dword to last, through EAX: ESI and EDI point past the dwords and ECX counts up from
    // -dwords to 0, so a move to a lower place that overlaps is right too.
    asm volatile(
        "jecxz 2f\n\t"
        "leal (%%esi,%%ecx,4), %%esi\n\t"
        "leal (%%edi,%%ecx,4), %%edi\n\t"
        "negl %%ecx\n"
        "1:\n\t"
        "movl %%fs:(%%esi,%%ecx,4), %%eax\n\t"
        "movl %%eax, %%fs:(%%edi,%%ecx,4)\n\t"
        "incl %%ecx\n\t"
        "jnz 1b\n"
        "2:"
        : "+S"(from), "+D"(to), "+c"(dwords)
        :
        : "eax", "memory", "cc");
    for (uint32_t i = 0; i < count % 4; ++i) FlatWrite8(to + i, FlatRead8(from + i));
}

bool FlatSameRange(uint32_t a, uint32_t b, uint32_t count)
{
    uint32_t dwords = count / 4;
    uint8_t differs;
    // Dword against dword through FS, first to last, until one differs: ZF clear only then.
    asm volatile(
        "cmpl %%ecx, %%ecx\n\t"
        "jecxz 2f\n\t"
        "leal (%%esi,%%ecx,4), %%esi\n\t"
        "leal (%%edi,%%ecx,4), %%edi\n\t"
        "negl %%ecx\n"
        "1:\n\t"
        "movl %%fs:(%%esi,%%ecx,4), %%eax\n\t"
        "cmpl %%fs:(%%edi,%%ecx,4), %%eax\n\t"
        "jne 2f\n\t"
        "incl %%ecx\n\t"
        "jnz 1b\n"
        "2:\n\t"
        "setne %[differs]"
        : [differs] "=q"(differs), "+S"(a), "+D"(b), "+c"(dwords)
        :
        : "eax", "memory", "cc");
    if (differs != 0) return false;
    for (uint32_t i = 0; i < count % 4; ++i) {
        if (FlatRead8(a + i) != FlatRead8(b + i)) return false;
    }
    return true;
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

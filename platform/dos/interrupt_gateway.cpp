// The one gateway to software interrupts: the register record goes in, the handler's registers come back.
#include <stddef.h>

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

// The assembly below addresses the record by these offsets.
static_assert(offsetof(Registers, a) == 0 && offsetof(Registers, b) == 4 && offsetof(Registers, c) == 8 &&
                  offsetof(Registers, d) == 12 && offsetof(Registers, si) == 16 && offsetof(Registers, di) == 20 &&
                  offsetof(Registers, ds) == 24 && offsetof(Registers, es) == 26 && offsetof(Registers, carry) == 28 &&
                  offsetof(Registers, zero) == 29,
              "the offsets the gateway's assembly uses");

namespace {

// The handler's far address; reached through CS, whatever DS the handler leaves behind.
uint32_t Handler;

}  // namespace

void CallInterrupt(uint8_t vector, Registers& regs)
{
    const uint16_t own = ProgramSegment();
    if (regs.ds == 0) regs.ds = own;
    if (regs.es == 0) regs.es = own;
    uint16_t record = NearOffset(&regs);
    uint16_t vectorOffset = uint16_t(vector) * 4;
    // Software interrupt as the INT instruction does it (flags, far call, IF off) through the vector
    // table, so any vector works, loading and storing the record in place. CF goes in as the record's
    // carry: a handler that returns without touching it hands it back. EBP, DS, ES, FS are kept, GS is
    // never touched, DF is cleared after. The record's address waits on the stack, since the handler
    // may change every register.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushw %%fs\n\t"
        "pushw %%si\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%es\n\t"
        "movl %%es:(%%bx), %%eax\n\t"
        "movl %%eax, %%cs:%[handler]\n\t"
        "movw 26(%%si), %%es\n\t"
        "movl 0(%%si), %%eax\n\t"
        "movl 4(%%si), %%ebx\n\t"
        "movl 8(%%si), %%ecx\n\t"
        "movl 12(%%si), %%edx\n\t"
        "movl 20(%%si), %%edi\n\t"
        "pushw 24(%%si)\n\t"
        "btw $0, 28(%%si)\n\t"
        "movl 16(%%si), %%esi\n\t"
        "popw %%ds\n\t"
        "pushfw\n\t"
        "cli\n\t"
        "lcallw *%%cs:%[handler]\n\t"
        "pushl %%ebp\n\t"
        "movw %%sp, %%bp\n\t"
        "movw 4(%%bp), %%bp\n\t"
        "movl %%eax, 0(%%bp)\n\t"
        "movl %%ebx, 4(%%bp)\n\t"
        "movl %%ecx, 8(%%bp)\n\t"
        "movl %%edx, 12(%%bp)\n\t"
        "movl %%esi, 16(%%bp)\n\t"
        "movl %%edi, 20(%%bp)\n\t"
        "movw %%ds, 24(%%bp)\n\t"
        "movw %%es, 26(%%bp)\n\t"
        "setc 28(%%bp)\n\t"
        "setz 29(%%bp)\n\t"
        "popl %%eax\n\t"
        "popw %%si\n\t"
        "popw %%fs\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : [handler] "=m"(Handler), "+S"(record), "+b"(vectorOffset)
        :
        : "eax", "ecx", "edx", "edi", "memory", "cc");
}

void CallInterruptWithBuffer(uint8_t vector, Registers& regs, void* buffer, uint16_t)
{
    regs.ds = 0;
    regs.si.e = NearOffset(buffer);
    CallInterrupt(vector, regs);
}

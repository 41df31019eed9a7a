// The gateways to software interrupts: the register record goes in, the handler's registers come back;
// the video BIOS's calls take a lighter way.
#include <stddef.h>

#include "platform/dos/flat_mode.h"
#include "platform/dos/four_register_call.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

// The moves below are as wide as the record's fields.
static_assert(sizeof(Register32) == 4 && sizeof(Registers::ds) == 2 && sizeof(Registers::es) == 2 &&
                  sizeof(Registers::carry) == 1 && sizeof(Registers::zero) == 1,
              "the widths the gateway's moves use");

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
        "movw %c[es](%%si), %%es\n\t"
        "movl %c[a](%%si), %%eax\n\t"
        "movl %c[b](%%si), %%ebx\n\t"
        "movl %c[c](%%si), %%ecx\n\t"
        "movl %c[d](%%si), %%edx\n\t"
        "movl %c[di](%%si), %%edi\n\t"
        "pushw %c[ds](%%si)\n\t"
        "btw $0, %c[carry](%%si)\n\t"
        "movl %c[si](%%si), %%esi\n\t"
        "popw %%ds\n\t"
        "pushfw\n\t"
        "cli\n\t"
        "lcallw *%%cs:%[handler]\n\t"
        "pushl %%ebp\n\t"
        "movw %%sp, %%bp\n\t"
        "movw 4(%%bp), %%bp\n\t"
        "movl %%eax, %c[a](%%bp)\n\t"
        "movl %%ebx, %c[b](%%bp)\n\t"
        "movl %%ecx, %c[c](%%bp)\n\t"
        "movl %%edx, %c[d](%%bp)\n\t"
        "movl %%esi, %c[si](%%bp)\n\t"
        "movl %%edi, %c[di](%%bp)\n\t"
        "movw %%ds, %c[ds](%%bp)\n\t"
        "movw %%es, %c[es](%%bp)\n\t"
        "setc %c[carry](%%bp)\n\t"
        "setz %c[zero](%%bp)\n\t"
        "popl %%eax\n\t"
        "popw %%si\n\t"
        "popw %%fs\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : [handler] "=m"(Handler), "+S"(record), "+b"(vectorOffset)
        : [a] "i"(offsetof(Registers, a)), [b] "i"(offsetof(Registers, b)), [c] "i"(offsetof(Registers, c)),
          [d] "i"(offsetof(Registers, d)), [si] "i"(offsetof(Registers, si)), [di] "i"(offsetof(Registers, di)),
          [ds] "i"(offsetof(Registers, ds)), [es] "i"(offsetof(Registers, es)), [carry] "i"(offsetof(Registers, carry)),
          [zero] "i"(offsetof(Registers, zero))
        : "eax", "ecx", "edx", "edi", "memory", "cc");
    FlatLimitsHeld = false;
}

void CallInterruptWithBuffer(uint8_t vector, Registers& regs, void* buffer, uint16_t)
{
    regs.ds = 0;
    regs.si.e = NearOffset(buffer);
    CallInterrupt(vector, regs);
}

uint16_t CallVideoInterrupt(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    return CallWithFourRegisters<0x10>(ax, bx, cx, dx);
}

uint16_t CallVideoInterruptWithText(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, const char* text)
{
    uint16_t segment = ProgramSegment();
    uint16_t offset = NearOffset(text);
    // As CallVideoInterrupt, with ES:BP set to the text inside the kept EBP and ES.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %%si, %%es\n\t"
        "movw %%di, %%bp\n\t"
        "int $0x10\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(segment), "+D"(offset)
        :
        : "memory", "cc");
    FlatLimitsHeld = false;
    return ax;
}

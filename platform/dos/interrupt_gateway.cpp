// The one gateway to software interrupts: the register record goes in, the handler's registers come back.
#include "platform/platform.h"
#include "platform/dos/near_pointer.h"

namespace {

// What the gateway's assembly reads and writes; reached through CS, whatever DS the handler leaves behind.
struct GateFrame {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint16_t ds, es;
    uint16_t flags;
    uint16_t vectorOffset;
    uint32_t handler;
};

GateFrame frame;

uint16_t ProgramSegment() {
    uint16_t segment;
    // The program's own segment: a .COM runs with CS = DS = ES = SS.
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

void IssueFrame() {
    // Software interrupt as the INT instruction does it (flags, far call, IF off) through the vector
    // table, so any vector works; EBP, DS, ES, FS are kept, GS is never touched, DF is cleared after.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushw %%fs\n\t"
        "movw %[vectorOffset], %%bx\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%es\n\t"
        "movl %%es:(%%bx), %%eax\n\t"
        "movl %%eax, %[handler]\n\t"
        "movw %[es], %%es\n\t"
        "movl %[eax], %%eax\n\t"
        "movl %[ebx], %%ebx\n\t"
        "movl %[ecx], %%ecx\n\t"
        "movl %[edx], %%edx\n\t"
        "movl %[esi], %%esi\n\t"
        "movl %[edi], %%edi\n\t"
        "pushfw\n\t"
        "cli\n\t"
        "movw %[ds], %%ds\n\t"
        "lcallw *%%cs:%[handler]\n\t"
        "movl %%eax, %%cs:%[eax]\n\t"
        "movl %%ebx, %%cs:%[ebx]\n\t"
        "movl %%ecx, %%cs:%[ecx]\n\t"
        "movl %%edx, %%cs:%[edx]\n\t"
        "movl %%esi, %%cs:%[esi]\n\t"
        "movl %%edi, %%cs:%[edi]\n\t"
        "movw %%ds, %%cs:%[ds]\n\t"
        "movw %%es, %%cs:%[es]\n\t"
        "pushfw\n\t"
        "popw %%cs:%[flags]\n\t"
        "popw %%fs\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : [eax] "+m"(frame.eax), [ebx] "+m"(frame.ebx), [ecx] "+m"(frame.ecx), [edx] "+m"(frame.edx),
          [esi] "+m"(frame.esi), [edi] "+m"(frame.edi), [ds] "+m"(frame.ds), [es] "+m"(frame.es),
          [flags] "=m"(frame.flags), [handler] "=m"(frame.handler)
        : [vectorOffset] "m"(frame.vectorOffset)
        : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

}  // namespace

void CallInterrupt(uint8_t vector, Registers& regs) {
    uint16_t own = ProgramSegment();
    frame.eax = regs.a.e;
    frame.ebx = regs.b.e;
    frame.ecx = regs.c.e;
    frame.edx = regs.d.e;
    frame.esi = regs.si.e;
    frame.edi = regs.di.e;
    frame.ds = regs.ds != 0 ? regs.ds : own;
    frame.es = regs.es != 0 ? regs.es : own;
    frame.vectorOffset = uint16_t(vector) * 4;
    IssueFrame();
    regs.a.e = frame.eax;
    regs.b.e = frame.ebx;
    regs.c.e = frame.ecx;
    regs.d.e = frame.edx;
    regs.si.e = frame.esi;
    regs.di.e = frame.edi;
    regs.ds = frame.ds;
    regs.es = frame.es;
    regs.carry = frame.flags & 1;
    regs.zero = (frame.flags >> 6) & 1;
}

void CallInterruptWithBuffer(uint8_t vector, Registers& regs, void* buffer, uint16_t) {
    regs.ds = 0;
    regs.si.e = NearOffset(buffer);
    CallInterrupt(vector, regs);
}

// The one gateway to software interrupts: the register record goes in, the handler's registers come back.
#include "platform/dos/interrupt_frame.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

namespace {

// What the gateway's assembly reads and writes; reached through CS, whatever DS the handler leaves behind.
struct GateFrame {
    InterruptFrame regs;
    uint16_t vectorOffset;
    uint32_t handler;
};

GateFrame gate;

uint16_t ProgramSegment()
{
    uint16_t segment;
    // The program's own segment: a .COM runs with CS = DS = ES = SS.
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

void IssueFrame()
{
    // Software interrupt as the INT instruction does it (flags, far call, IF off) through the vector
    // table, so any vector works. CF goes in as the record's carry: a handler that returns without
    // touching it hands it back. EBP, DS, ES, FS are kept, GS is never touched, DF is cleared after.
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
        "btw $0, %[flags]\n\t"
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
        : [eax] "+m"(gate.regs.eax), [ebx] "+m"(gate.regs.ebx), [ecx] "+m"(gate.regs.ecx), [edx] "+m"(gate.regs.edx),
          [esi] "+m"(gate.regs.esi), [edi] "+m"(gate.regs.edi), [ds] "+m"(gate.regs.ds), [es] "+m"(gate.regs.es),
          [flags] "+m"(gate.regs.flags), [handler] "=m"(gate.handler)
        : [vectorOffset] "m"(gate.vectorOffset)
        : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

}  // namespace

void CallInterrupt(uint8_t vector, Registers& regs)
{
    FrameFromRegisters(regs, gate.regs);
    uint16_t own = ProgramSegment();
    if (gate.regs.ds == 0) gate.regs.ds = own;
    if (gate.regs.es == 0) gate.regs.es = own;
    gate.vectorOffset = uint16_t(vector) * 4;
    IssueFrame();
    RegistersFromFrame(gate.regs, regs);
}

void CallInterruptWithBuffer(uint8_t vector, Registers& regs, void* buffer, uint16_t)
{
    regs.ds = 0;
    regs.si.e = NearOffset(buffer);
    CallInterrupt(vector, regs);
}

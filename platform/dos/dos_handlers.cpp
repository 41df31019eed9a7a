// Ctrl+C / Ctrl+Break and critical-error handlers; DOS restores both vectors from the PSP at exit.
#include "platform/platform.h"
#include "platform/dos/near_pointer.h"

namespace {

__attribute__((naked)) void IgnoreBreak() {
    // Int 23h: returning with IRET tells DOS to carry on as if no key had been pressed.
    asm("iretw");
}

__attribute__((naked)) void FailCriticalError() {
    // Int 24h: AL = 3 answers Fail, so the DOS call fails and its caller reports it.
    asm("movb $3, %al\n\tiretw");
}

void SetVector(uint8_t vector, void (*handler)()) {
    Registers regs{};
    regs.a.h = 0x25;
    regs.a.l = vector;
    regs.d.x = NearOffset(reinterpret_cast<const void*>(handler));
    CallInterrupt(0x21, regs);
}

}  // namespace

void DosIgnoreBreak() { SetVector(0x23, IgnoreBreak); }

void DosFailCriticalErrors() { SetVector(0x24, FailCriticalError); }

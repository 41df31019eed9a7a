// Routines run at exit and the exit itself.
#include "platform/platform.h"

namespace {

const uint16_t AtExitCapacity = 8;

void (*atExitRoutines[AtExitCapacity])();
uint16_t atExitCount;

}  // namespace

// Registrations beyond the capacity are dropped.
void DosAtExit(void (*routine)())
{
    if (atExitCount < AtExitCapacity) atExitRoutines[atExitCount++] = routine;
}

// Each routine leaves the list before it runs, so an exit from inside one runs the rest once, not again.
void DosExit(uint8_t code)
{
    while (atExitCount > 0) atExitRoutines[--atExitCount]();
    Registers regs{};
    regs.a.h = 0x4C;
    regs.a.l = code;
    CallInterrupt(0x21, regs);
    __builtin_unreachable();
}

void WaitForever()
{
    // HLT sleeps until the next interrupt; the loop keeps the machine idle for good.
    for (;;) asm volatile("sti\n\thlt");
}

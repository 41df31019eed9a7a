// Software interrupts that take AX to DX and answer in AX, without the general gateway's register
// record: the calls a redraw or a bank makes by the thousand.
#pragma once

#include <stdint.h>

#include "platform/dos/flat_mode.h"

// The handler may change any register but the four it returns through, so EBP, DS and ES are kept and
// the others are clobbers; DF is cleared after. DS is the program's, as everywhere in its code.
template <uint8_t Vector>
uint16_t CallWithFourRegisters(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "int %[vector]\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
        : [vector] "i"(Vector)
        : "esi", "edi", "memory", "cc");
    FlatLimitsHeld = false;
    return ax;
}

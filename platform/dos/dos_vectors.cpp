// Interrupt vectors, read and set through DOS.
#include "platform/dos/dos_vectors.h"

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

uint32_t DosGetVector(uint8_t vector)
{
    Registers regs{};
    regs.a.h = 0x35;
    regs.a.l = vector;
    CallInterrupt(0x21, regs);
    // Not a linear address: 1234h:0010h comes back as 0x12340010.
    return uint32_t(regs.es) << 16 | regs.b.x;
}

void DosSetVector(uint8_t vector, void (*handler)())
{
    Registers regs{};
    regs.a.h = 0x25;
    regs.a.l = vector;
    // DS stays 0, so the gateway supplies the program's segment and DS:DX is the handler's far
    // address.
    regs.d.x = NearOffset(reinterpret_cast<const void*>(handler));
    CallInterrupt(0x21, regs);
}

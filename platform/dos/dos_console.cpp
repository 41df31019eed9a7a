// Console output: raw bytes to standard output, so redirection to a file works.
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

void DosWriteStdout(const char* bytes, uint16_t count)
{
    Registers regs{};
    regs.a.h = 0x40;  // write to handle
    regs.b.x = 1;     // standard output
    regs.c.x = count;
    regs.d.x = NearOffset(bytes);
    CallInterrupt(0x21, regs);
}

// Console output: raw bytes to standard output, so redirection to a file works.
#include "platform/dos/flat_mode.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { WriteToHandle = 0x4000, StandardOutput = 1 };

}  // namespace

// The bank counters write once per bank: the four registers the call takes go straight in, without
// the register record of the general gateway.
void DosWriteStdout(const char* bytes, uint16_t count)
{
    uint16_t ax = WriteToHandle;
    uint16_t bx = StandardOutput;
    uint16_t dx = NearOffset(bytes);
    // Int 21h function 40h with DS:DX at the text (DS from CS, whatever DS the caller runs with). DOS
    // may change any register but those it returns through; EBP, DS and ES are kept, DF cleared after.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushw %%cs\n\t"
        "popw %%ds\n\t"
        "int $0x21\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "+a"(ax), "+b"(bx), "+c"(count), "+d"(dx)
        :
        : "esi", "edi", "memory", "cc");
    FlatLimitsHeld = false;
}

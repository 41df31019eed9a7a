// Conventional memory blocks from DOS, sized in paragraphs.
#include "platform/platform.h"

uint16_t DosAllocate(uint32_t bytes)
{
    uint32_t paragraphs = bytes / 16 + (bytes % 16 != 0);
    if (paragraphs > 0xFFFF) return 0;
    Registers regs{};
    regs.a.h = 0x48;
    regs.b.x = uint16_t(paragraphs);
    CallInterrupt(0x21, regs);
    return regs.carry ? 0 : regs.a.x;
}

void DosFree(uint16_t segment)
{
    // Segment 0 is "no block"; handed to the gateway as ES it would mean the program's own block.
    if (segment == 0) return;
    Registers regs{};
    regs.a.h = 0x49;
    regs.es = segment;
    CallInterrupt(0x21, regs);
}

// The registers of a software interrupt as the simulator's handler entry stores and loads them, and
// their copies to and from the register record the models take.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/registers.h"

struct InterruptFrame {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint16_t ds, es;
    uint16_t flags;  // as PUSHF stores them
};
// Assembly outside C++ (the simulator's entry) addresses the fields by these offsets.
static_assert(offsetof(InterruptFrame, edi) == 20 && offsetof(InterruptFrame, ds) == 24 &&
                  offsetof(InterruptFrame, es) == 26 && offsetof(InterruptFrame, flags) == 28,
              "the offsets the entry's assembly uses");

enum : uint16_t { CarryFlag = 0x0001, ZeroFlag = 0x0040 };

// Carry and zero come from the frame's flags.
inline void RegistersFromFrame(const InterruptFrame& frame, Registers& regs)
{
    regs.a.e = frame.eax;
    regs.b.e = frame.ebx;
    regs.c.e = frame.ecx;
    regs.d.e = frame.edx;
    regs.si.e = frame.esi;
    regs.di.e = frame.edi;
    regs.ds = frame.ds;
    regs.es = frame.es;
    regs.carry = (frame.flags & CarryFlag) != 0;
    regs.zero = (frame.flags & ZeroFlag) != 0;
}

// Carry and zero replace those bits of the frame's flags; the other flags stay as they were.
inline void FrameFromRegisters(const Registers& regs, InterruptFrame& frame)
{
    frame.eax = regs.a.e;
    frame.ebx = regs.b.e;
    frame.ecx = regs.c.e;
    frame.edx = regs.d.e;
    frame.esi = regs.si.e;
    frame.edi = regs.di.e;
    frame.ds = regs.ds;
    frame.es = regs.es;
    frame.flags =
        uint16_t((frame.flags & ~(CarryFlag | ZeroFlag)) | (regs.carry ? CarryFlag : 0) | (regs.zero ? ZeroFlag : 0));
}

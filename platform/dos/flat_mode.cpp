// Flat real mode: GS, DS and ES get a 4 GB limit through a brief trip into protected mode; physical
// access through GS, bulk moves through DS and ES.
#include "platform/dos/flat_mode.h"

#include "platform/dos/segment_limit.h"
#include "platform/platform.h"

namespace {

const uint16_t FastA20Port = 0x92;
const uint8_t FastA20Open = 0x02;
const uint8_t FastResetBit = 0x01;

// What port 92h held before flat mode opened A20; put back on leaving, as DOS expects A20 unchanged.
uint8_t fastA20BeforeFlat;
bool flatModeOn;

void DisableInterruptsForSwitch()
{
    // No interrupt may run while the processor is in protected mode.
    asm volatile("cli" ::: "memory");
}

void EnableInterruptsAfterSwitch()
{
    // The mode switch always ends with interrupts enabled.
    asm volatile("sti" ::: "memory");
}

}  // namespace

bool FlatLimitsHeld;

void SetFlatMode(bool on)
{
    DisableInterruptsForSwitch();
    if (on) {
        fastA20BeforeFlat = InPort8(FastA20Port);
        OutPort8(FastA20Port, FastA20Open);
    } else {
        // Bit 0 written as 1 would reset the machine, whatever it read as.
        OutPort8(FastA20Port, fastA20BeforeFlat & uint8_t(~FastResetBit));
    }
    LoadSegmentLimit(SegmentRegister::GsDsEs, on ? SegmentLimit::Flat4GB : SegmentLimit::Real64KB);
    flatModeOn = on;
    FlatLimitsHeld = on;
    EnableInterruptsAfterSwitch();
}

void RenewFlatLimits()
{
    if (!flatModeOn || FlatLimitsHeld) return;
    const uint32_t flags = DisableInterrupts();
    LoadSegmentLimit(SegmentRegister::GsDsEs, SegmentLimit::Flat4GB);
    FlatLimitsHeld = true;
    RestoreInterrupts(flags);
}

uint8_t ReadPhysByte(uint32_t address)
{
    uint8_t value;
    uint16_t savedGs;
    // Physical byte at GS = 0 plus a 32-bit offset; needs the 4 GB limit of flat mode.
    asm volatile(
        "movw %%gs, %[saved]\n\t"
        "movw %[zero], %%gs\n\t"
        "movb %%gs:(%[address]), %[value]\n\t"
        "movw %[saved], %%gs"
        : [value] "=&q"(value), [saved] "=&r"(savedGs)
        : [address] "r"(address), [zero] "r"(uint16_t(0))
        : "memory");
    return value;
}

uint32_t ReadPhysDword(uint32_t address)
{
    uint32_t value;
    uint16_t savedGs;
    // Physical dword at GS = 0 plus a 32-bit offset, read whole, any alignment.
    asm volatile(
        "movw %%gs, %[saved]\n\t"
        "movw %[zero], %%gs\n\t"
        "movl %%gs:(%[address]), %[value]\n\t"
        "movw %[saved], %%gs"
        : [value] "=&r"(value), [saved] "=&r"(savedGs)
        : [address] "r"(address), [zero] "r"(uint16_t(0))
        : "memory");
    return value;
}

void WritePhysByte(uint32_t address, uint8_t value)
{
    uint16_t savedGs;
    // Physical byte write at GS = 0 plus a 32-bit offset.
    asm volatile(
        "movw %%gs, %[saved]\n\t"
        "movw %[zero], %%gs\n\t"
        "movb %[value], %%gs:(%[address])\n\t"
        "movw %[saved], %%gs"
        : [saved] "=&r"(savedGs)
        : [address] "r"(address), [value] "q"(value), [zero] "r"(uint16_t(0))
        : "memory");
}

void WritePhysDword(uint32_t address, uint32_t value)
{
    uint16_t savedGs;
    // Physical dword write at GS = 0 plus a 32-bit offset, any alignment.
    asm volatile(
        "movw %%gs, %[saved]\n\t"
        "movw %[zero], %%gs\n\t"
        "movl %[value], %%gs:(%[address])\n\t"
        "movw %[saved], %%gs"
        : [saved] "=&r"(savedGs)
        : [address] "r"(address), [value] "r"(value), [zero] "r"(uint16_t(0))
        : "memory");
}

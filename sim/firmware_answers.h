// How a firmware service answers: carry and AH, and the statuses the model chooses
// (their meaning: sim/firmware_model.h).
#pragma once

#include <stdint.h>

#include "platform/registers.h"

enum : uint8_t {
    StatusPasswordRefused = 0x80,
    StatusNoCommandBlock = 0x82,
    StatusUnknownCommand = 0x83,
    StatusOutOfRange = 0x84,
    StatusUnsupported = 0x86,
    StatusCallingConvention = 0x87,
    StatusReadFailed = 0x88,
    StatusBadMailboxHeader = 0x89,
    StatusChecksumMismatch = 0x8A,
    StatusOutOfOrder = 0x8B,
};

// The segment the flash and mailbox commands expect in DS.
enum : uint16_t { FirmwareSegment = 0xF000 };

inline void Fail(Registers& regs, uint8_t status)
{
    regs.a.h = status;
    regs.carry = 1;
}

inline void Succeed(Registers& regs)
{
    regs.a.h = 0;
    regs.carry = 0;
}

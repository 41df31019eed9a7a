// Firmware services on int 15h, and the firmware queries whose answers the engine reads.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

enum : uint8_t { FirmwareVector = 0x15 };
enum : uint16_t { FirmwareDataSegment = 0xF000 };

struct FlashRegion {
    uint32_t start;
    uint32_t size;
};

enum : uint8_t { RegionCount = 4 };

// Regions 1 to 4 at indexes 0 to 3, byte offsets in the flash.
extern FlashRegion RegionTable[RegionCount];
extern bool RegionsKnown;
extern bool MailboxPresent;
extern uint32_t FirmwareMailbox;

// A firmware call: AX and the inputs are set by the caller on a zeroed record.
void CallFirmware(Registers& regs);

// Function E800h: BX as it comes back, carry and AH not examined.
uint16_t ReadBoardId();
// Function E822h BL=0Ch. True and RegionTable filled, or false with nothing changed.
bool QueryRegions();
// Function E863h BX=0: sets MailboxPresent and FirmwareMailbox when the service answers.
void QueryMailbox();

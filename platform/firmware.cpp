// Firmware services on int 15h: the board id, region and mailbox queries.
#include "platform/firmware.h"

FlashRegion RegionTable[RegionCount];
bool RegionsKnown;
bool MailboxPresent;
uint32_t FirmwareMailbox;

void CallFirmware(Registers& regs) { CallInterrupt(FirmwareVector, regs); }

uint16_t ReadBoardId()
{
    Registers regs = {};
    regs.a.x = 0xE800;
    CallFirmware(regs);
    return regs.b.x;
}

namespace {

// Low word: start, high word: length, both in 4 KB units.
FlashRegion RegionFromRegister(uint32_t value)
{
    FlashRegion region = {(value & 0xFFFFu) * 4096u, (value >> 16) * 4096u};
    return region;
}

}  // namespace

bool QueryRegions()
{
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x0C;
    CallFirmware(regs);
    if (regs.a.h != 0) return false;
    RegionTable[0] = RegionFromRegister(regs.b.e);
    RegionTable[1] = RegionFromRegister(regs.c.e);
    if (regs.si.e != 0) RegionTable[3] = RegionFromRegister(regs.si.e);
    if (regs.d.e != 0) RegionTable[2] = RegionFromRegister(regs.d.e);
    RegionsKnown = true;
    return true;
}

void QueryMailbox()
{
    Registers regs = {};
    regs.a.x = 0xE863;
    CallFirmware(regs);
    if (regs.carry) return;
    MailboxPresent = true;
    FirmwareMailbox = regs.si.e;
}

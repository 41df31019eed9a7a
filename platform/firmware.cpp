// The firmware services on int 15h, one function per service.
#include "platform/firmware.h"

#include "platform/platform.h"

// Wraps each int 15h service in one function that fills a register set, issues the interrupt, and
// boils the returned carry, AH or other registers down to a plain answer. FirmwareRegisters
// supplies the starting set, and FlashServiceCall serves the flash calls that also need a data
// segment. QueryRegions and QueryMailbox leave their answers in the globals below, which stay zero
// or false until a query succeeds, so code reading the table or the mailbox address must query
// first.
FlashRegion RegionTable[RegionCount];
bool RegionsKnown;
bool MailboxPresent;
uint32_t FirmwareMailbox;

namespace {

// Carry goes in set: firmware that lacks the function returns without touching the flags,
// and that must read as a failure, not as an answer.
Registers FirmwareRegisters(uint16_t function)
{
    Registers regs = {};
    regs.a.x = function;
    regs.carry = 1;
    return regs;
}

void CallFirmware(Registers& regs) { CallInterrupt(FirmwareVector, regs); }

// The flash service calls carry DS = F000h and ECX with its upper half zero.
Registers FlashServiceCall(uint8_t selector)
{
    Registers regs = FirmwareRegisters(FunctionFlashService);
    regs.b.l = selector;
    regs.ds = FirmwareDataSegment;
    CallFirmware(regs);
    return regs;
}

// Low word: start, high word: length, both in 4 KB units.
FlashRegion RegionFromRegister(uint32_t value)
{
    // A value of 0x00100020 gives start 0x20 * 4096 = 0x20000 and size 0x10 * 4096 = 0x10000. The
    // largest half, 0xFFFF, gives 0x0FFFF000, so neither product overflows.
    FlashRegion region = {(value & 0xFFFFu) * 4096u, (value >> 16) * 4096u};
    return region;
}

}  // namespace

uint16_t ReadBoardId()
{
    Registers regs = FirmwareRegisters(FunctionBoardId);
    CallFirmware(regs);
    return regs.b.x;
}

bool ReadAcPower()
{
    Registers regs = FirmwareRegisters(FunctionApmPowerStatus);
    regs.b.x = 0x0001;  // all devices
    CallFirmware(regs);
    return !regs.carry && regs.b.h != 0;  // BH = 0: on battery
}

bool QueryRegions()
{
    Registers regs = FirmwareRegisters(FunctionFlashService);
    regs.b.l = FlashServiceRegions;
    CallFirmware(regs);
    // AH went in as E8h, the high byte of the function number, so a call that leaves the registers
    // alone fails here although carry is not examined.
    if (regs.a.h != 0) return false;
    RegionTable[0] = RegionFromRegister(regs.b.e);
    RegionTable[1] = RegionFromRegister(regs.c.e);
    // Regions 4 and 3 are optional: a zero register leaves the table entry as it was. Note the
    // crossing, ESI for index 3 and EDX for index 2.
    if (regs.si.e != 0) RegionTable[3] = RegionFromRegister(regs.si.e);
    if (regs.d.e != 0) RegionTable[2] = RegionFromRegister(regs.d.e);
    RegionsKnown = true;
    return true;
}

bool FirmwareSkipsRegion2()
{
    Registers regs = FirmwareRegisters(FunctionFlashService);
    regs.b.l = FlashServiceRegion2Answer;
    CallFirmware(regs);
    // BL went in as the selector 0Bh, so an untouched register cannot pass for the answer 1.
    return regs.a.h == 0 && regs.b.l == 1;
}

uint8_t VerifyPassword(uint8_t* buffer, uint16_t size)
{
    Registers regs = FirmwareRegisters(FunctionFlashService);
    regs.b.l = FlashServiceVerifyPassword;
    CallInterruptWithBuffer(FirmwareVector, regs, buffer, size);
    return regs.a.h;
}

void BeginFlashProgramming() { FlashServiceCall(FlashServiceBegin); }

void EndFlashProgramming() { FlashServiceCall(FlashServiceEnd); }

void FlashWritePreStep() { FlashServiceCall(FlashServiceWritePreStep); }

bool RunFlashCommand(uint8_t& status)
{
    const Registers regs = FlashServiceCall(FlashServiceCommand);
    // AH is handed over even when carry reports failure, so the caller can tell one refusal from
    // another.
    status = regs.a.h;
    return !regs.carry;
}

void QueryMailbox()
{
    Registers regs = FirmwareRegisters(FunctionMailbox);
    regs.b.x = MailboxPresence;
    CallFirmware(regs);
    // Failure leaves both globals alone; the address is stored only together with the presence
    // flag.
    if (regs.carry) return;
    MailboxPresent = true;
    FirmwareMailbox = regs.si.e;
}

bool MailboxCall(uint16_t command, uint8_t& status, uint16_t& reply)
{
    Registers regs = FirmwareRegisters(FunctionMailbox);
    regs.b.x = command;
    regs.ds = FirmwareDataSegment;
    CallFirmware(regs);
    status = regs.a.h;
    reply = regs.d.x;
    return !regs.carry;
}

bool AskIdentity(uint16_t which, uint8_t* buffer)
{
    Registers regs = FirmwareRegisters(FunctionIdentity);
    regs.b.x = which;
    CallInterruptWithBuffer(FirmwareVector, regs, buffer, IdentityAnswerSize);
    // AH has to be 0 only for the header address; for any other selector carry alone decides.
    return !regs.carry && (which != IdentityHeaderAddress || regs.a.h == 0);
}

bool OneWayWarningSuppressed()
{
    Registers regs = FirmwareRegisters(FunctionOneWayQuery);
    regs.c.x = 0x00A5;
    CallFirmware(regs);
    return !regs.carry && regs.b.h == 1;
}

bool ResetCmos()
{
    Registers regs = FirmwareRegisters(FunctionCmosReset);
    regs.b.x = 0x0001;
    CallFirmware(regs);
    return !regs.carry;
}

bool RequestPowerDown(bool cycle)
{
    Registers regs = FirmwareRegisters(cycle ? FunctionPowerCycle : FunctionPowerOff);
    CallFirmware(regs);
    return !regs.carry;
}

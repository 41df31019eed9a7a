// The machine's firmware services on int 15h: one named function per service, the numbers they
// take and the statuses they answer with, and the queries whose answers the rest of the program reads.
#pragma once

#include <stdint.h>

enum : uint8_t { FirmwareVector = 0x15 };
enum : uint16_t { FirmwareDataSegment = 0xF000 };

// Function numbers (AX).
enum : uint16_t {
    FunctionApmPowerStatus = 0x530A,
    FunctionBoardId = 0xE800,
    FunctionFlashService = 0xE822,
    FunctionPowerCycle = 0xE826,
    FunctionCmosReset = 0xE841,
    FunctionOneWayQuery = 0xE845,
    FunctionIdentity = 0xE84B,
    FunctionMailbox = 0xE863,
    FunctionPowerOff = 0xEA5A,
};

// The flash service's selectors (E822h, BL).
enum : uint8_t {
    FlashServiceVerifyPassword = 0x06,
    FlashServiceBegin = 0x08,
    FlashServiceEnd = 0x09,
    FlashServiceCommand = 0x0A,
    FlashServiceRegion2Answer = 0x0B,
    FlashServiceRegions = 0x0C,
    FlashServiceWritePreStep = 0x10,
};

// The identity service's selectors (E84Bh, BX).
enum : uint16_t { IdentityNames = 0, IdentityHeaderAddress = 5 };

// Mailbox commands (E863h, BX).
enum : uint16_t {
    MailboxPresence = 0,
    MailboxBegin = 1,
    MailboxEnd = 2,
    MailboxTakeBank = 5,
    MailboxProgramBank = 0x10,
};

// What the mailbox answers in DX after a complete buffering pass.
enum : uint16_t { MailboxAcceptanceCode = 0x4B4F };

// Statuses in AH.
enum : uint8_t {
    StatusRefusedAsOlder = 0x58,      // a write of an older, incompatible image
    StatusRefusedAsOlderAlso = 0x59,  // the same refusal from other firmware
    StatusPasswordRefused = 0x80,     // a password is required and the one given is wrong
    StatusPasswordRefusedAlso = 0x81,
};

inline bool IsRefusedAsOlder(uint8_t status)
{
    return status == StatusRefusedAsOlder || status == StatusRefusedAsOlderAlso;
}
inline bool IsPasswordRefusal(uint8_t status)
{
    return status == StatusPasswordRefused || status == StatusPasswordRefusedAlso;
}

enum : uint16_t { IdentityAnswerSize = 80 };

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

// E800h: BX as it comes back; carry and AH are not examined.
uint16_t ReadBoardId();
// APM Get Power Status: false on battery. On-line, backup and "not reported" count as AC.
bool ReadAcPower();
// E822h BL=0Ch. True and RegionTable filled, or false with nothing changed.
bool QueryRegions();
// E822h BL=0Bh: true when the firmware asks that region 2 be left out of verification.
bool FirmwareSkipsRegion2();
// E822h BL=06h with the password at `buffer`: AH of the answer, 0 when accepted.
uint8_t VerifyPassword(uint8_t* buffer, uint16_t size);
// E822h BL=08h, 09h and 10h; their answers carry nothing the program needs.
void BeginFlashProgramming();
void EndFlashProgramming();
void FlashWritePreStep();
// E822h BL=0Ah: the command block in conventional memory. `status` gets AH.
bool RunFlashCommand(uint8_t& status);
// E863h BX=0: sets MailboxPresent and FirmwareMailbox when the service answers.
void QueryMailbox();
// E863h with a command. `status` gets AH, `reply` DX.
bool MailboxCall(uint16_t command, uint8_t& status, uint16_t& reply);
// E84Bh: the running BIOS's header address (BX=5) or its two identity texts (BX=0) in `buffer`,
// which holds IdentityAnswerSize bytes.
bool AskIdentity(uint16_t which, uint8_t* buffer);
// E845h: true when the firmware says this machine needs no one-way warning.
bool OneWayWarningSuppressed();
// E841h BX=1.
bool ResetCmos();
// E826h or EA5Ah; false when the firmware refused.
bool RequestPowerDown(bool cycle);

// A notebook described as `key = value` lines: what the firmware answers and which faults it has.
#pragma once

#include <stdint.h>

enum CpuMode : uint8_t { CpuModeReal, CpuModeProtected, CpuModeVirtual8086 };

struct ProfileRegion {
    uint32_t start;  // bytes from the start of the image, a multiple of 4096
    uint32_t size;   // bytes; 0 = not reported (regions 3 and 4)
};

enum : uint8_t { ProfileTextSize = 33, ProfilePathSize = 96 };

struct MachineProfile {
    uint16_t boardId;
    uint8_t boardIdService;  // 0: function E800h is unknown to the firmware
    uint8_t cpuMode;
    char cpuVendor[13];
    uint8_t apm;     // 0: no APM power-status service
    uint8_t acLine;  // BH of the power status: 0 battery, 1 on-line, 2 backup, FFh unknown
    uint8_t regionsService;
    ProfileRegion regions[4];
    uint8_t region2Compare;  // 0: the firmware asks to leave region 2 out of verification
    uint8_t mailbox;
    uint32_t mailboxAddress;
    uint16_t mailboxAcceptance;
    uint32_t flashSize;
    char setupPassword[ProfileTextSize];  // empty: no password required
    uint32_t dosFreeMemory;               // bytes DOS can hand out in blocks
    uint16_t failInfoCommands;            // the first n information commands fail
    uint8_t failInfoStatus;
    uint8_t boardControllerBusyReads;  // busy reads of register 82h after each command
    uint8_t boardControllerStuck;      // never ready
    uint8_t boardControllerLocation7F3B;
    uint8_t cmosUpperF1;
};

void SetDefaultProfile(MachineProfile& profile);

struct ProfileError {
    uint16_t line;  // 0: no error
    const char* reason;
};

// Applies the lines of `text` over `profile` (start from SetDefaultProfile). Unknown keys,
// malformed values and values out of range are errors: a typo must not pass for a setting.
bool ParseMachineProfile(const char* text, uint32_t length, MachineProfile& profile, ProfileError& error);

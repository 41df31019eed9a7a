// RunOptions: what the command line asks for, read by every layer that acts on it.
#pragma once

#include <stdint.h>

enum RunMode : uint16_t {
    RunModeNone = 0,  // interactive
    RunModeUpdate = 1,
    RunModeCmosResetOnly = 4,
    RunModeMicrocode = 5,
};

enum : uint16_t { PasswordFileNameSize = 13 };  // 12 characters and the terminator

struct RunOptionsRecord {
    uint16_t mode;
    uint16_t cmosReset;
    uint16_t noExitToDos;
    uint16_t powerCycle;
    uint16_t forceLogo;
    uint16_t passwordFileGiven;
    char passwordFileName[PasswordFileNameSize];
};

extern RunOptionsRecord RunOptions;

// Runs the whole program on a fresh virtual notebook in a freshly started process, as DOS loads
// it anew for every run (no state of an earlier run or test survives), and brings back what a
// test needs to look at.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

struct NotebookAfterRun {
    uint64_t virtualTicks;
    uint8_t port92;
    uint8_t port61;
    uint8_t cmosUpperF1;
    uint8_t controllerLocation7F3B;
    uint16_t controllerCommandReads;
    uint16_t blocksInUse;
    uint8_t flatMode;
    uint16_t flatModeChanges;
    uint16_t informationCommands;
};

struct QuorinRun {
    bool exited = false;  // false: a machine fault, or the program never ended
    bool waitingForever = false;  // the program reached its endless wait for the switch-off
    uint8_t exitCode = 0;
    std::string output;
    std::string fault;
    std::vector<LogEntry> log;
    NotebookAfterRun after = {};
};

QuorinRun RunQuorin(const MachineProfile& profile, const std::vector<std::string>& arguments);

// The executable that calls RunQuorin starts itself again for each run; its main() must begin
// with: if (IsQuorinChild(argc, argv)) return RunQuorinChild();
bool IsQuorinChild(int argc, char** argv);
int RunQuorinChild();

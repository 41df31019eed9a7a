// Runs the whole program on a fresh virtual notebook in a freshly started process, as DOS loads
// it anew for every run (no state of an earlier run or test survives), and brings back what a
// test needs to look at.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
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
    uint16_t cmosResets;
    uint16_t readPasses;  // read commands at flash offset 0
    uint8_t keysWaiting;  // in the keyboard buffer
    uint8_t keysUnused;   // of the key script, not yet typed
    uint32_t videoCalls;  // int 10h calls of every function
    uint16_t bells;
    // For benchmarks.
    uint32_t firmwareCalls;
    uint64_t physicalBytes;        // moved by the program's physical access calls
    uint64_t firmwareNanoseconds;  // host time inside the firmware model
};

struct QuorinRun {
    bool exited = false;          // false: a machine fault, or the program never ended
    bool waitingForever = false;  // the program reached its endless wait for the switch-off
    std::string powerDown;        // "cycle" or "off" when the firmware took the machine down, else ""
    uint8_t exitCode = 0;
    std::string output;
    std::string fault;
    std::vector<LogEntry> log;
    NotebookAfterRun after = {};
};

// The notebook's DOS environment, by name: what a batch file's SET would give the program.
using DosEnvironment = std::vector<std::pair<std::string, std::string>>;

// `directory`: where the run happens (the flash file and the program's own files are relative to
// it); empty: the current directory.
QuorinRun RunQuorin(const MachineProfile& profile, const std::vector<std::string>& arguments,
                    const std::string& directory = "", const DosEnvironment& environment = {});

// The executable that calls RunQuorin starts itself again for each run; its main() must begin
// with: if (IsQuorinChild(argc, argv)) return RunQuorinChild();
bool IsQuorinChild(int argc, char** argv);
int RunQuorinChild();

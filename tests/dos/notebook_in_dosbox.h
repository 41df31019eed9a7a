// An update run of QUORIN.COM in DOSBox on the simulated notebook: FWSIM.COM resident with the
// machine's profile and key script, the flash file and the image on drive C:.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "dosbox_run.h"
#include "tests/support/update_scenario.h"

struct DosUpdateResult {
    DosboxResult dosbox;
    std::string simulatorOutput;      // what FWSIM.COM said when it loaded
    std::vector<std::string> log;     // FWSIM.LOG, one entry per line
    std::vector<uint8_t> flashAfter;  // FLASH.BIN as the run left it
    std::vector<ScreenDump> screens;  // SCREENS.TXT, when the profile names it
    std::string record;               // the machine's recordFile, set as QUORINLOG by the batch file
};

// `keys`: the key script's tokens (as a profile's `keys` value), or "" for none.
DosUpdateResult RunUpdateInDosbox(const UpdateMachine& machine, const std::string& keys, const std::string& arguments);

// A DOS command tail as the host build takes its arguments: the words between blanks.
std::vector<std::string> ArgumentWords(const std::string& tail);

// The machine's firmware, keyboard and clock traffic in the host's call log, as FWSIM.LOG records it.
std::vector<std::string> FirmwareLog(const QuorinRun& run);

// Whole runs of an update: a notebook whose flash file holds a running BIOS, an image file beside
// the program, the run in a scratch folder, and the flash as the run left it.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/run_quorin.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"

// A small notebook: 128 KB of flash (32 banks), region 1 holds the probe, the header near the top.
ImageSpec SmallImage(const std::string& version, uint32_t seed);

struct UpdateMachine {
    std::vector<std::string> profile;  // more "key = value" lines
    ImageSpec running = SmallImage("0F.10", 1);
    std::optional<std::vector<uint8_t>> flash;  // the flash's bytes, when not `running`'s image (its size)
    std::optional<ImageSpec> image = SmallImage("0F.20", 2);
    std::string imageName = "68ABC.BIN";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // more files beside the program
    std::string recordFile;  // QUORINLOG in the notebook's environment, an upper-case name in its folder; "" unset
};

struct UpdateResult {
    QuorinRun run;
    std::vector<uint8_t> flashBefore;
    std::vector<uint8_t> image;  // the image file's bytes (empty without one)
    std::vector<uint8_t> flashAfter;
    std::vector<ScreenDump> screens;  // when the profile names screen_dump = SCREENS.TXT
    std::string record;               // the file QUORINLOG named, as the run left it
};

UpdateResult RunUpdate(const UpdateMachine& machine, const std::vector<std::string>& arguments);

// The machine's profile lines: its flash (FLASH.BIN, sized and with the header where `running` has
// them), then its own lines.
std::vector<std::string> ScenarioProfile(const UpdateMachine& machine);

// Key tokens as a person types them: each `stepMs` after the one before (boxes drop keys typed ahead),
// a quoted text one character at a time; "Enter+F10" types both at once, the second one ahead.
std::string SpacedKeys(const std::string& keys, uint32_t stepMs);

// "\rUpdating bank %d" (or another bank message) for banks 0 .. banks - 1, each showing bank / 16.
std::string BankLines(const std::string& prefix, uint32_t banks);
// What a successful batch update prints at its end.
std::string SuccessText(const std::string& fileName, const std::string& version);

// `bytes` with [offset, offset + size) taken from `from`.
std::vector<uint8_t> WithRange(std::vector<uint8_t> bytes, const std::vector<uint8_t>& from, uint32_t offset,
                               uint32_t size);

// Firmware calls (and exits) of the run, flash commands by what they did, runs of equal lines
// folded: "flash write x32".
std::vector<std::string> CallSummary(const QuorinRun& run);

// The full screen of the real QUORIN.COM in an emulator, held against the host build's on the same
// notebook: the cases both emulators run and what each run must share with the host's.
#pragma once

#include <stdint.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

enum class FlashAfter { Original, Image, Neither };

struct ScreenCase {
    const char* name;
    std::vector<std::string> profile;
    std::string keys;  // each token one key; quoted texts are split into keys too; A+B come together
    std::string arguments;
    int exitCode;  // -1: the firmware took the machine down
    FlashAfter flash;
    std::function<void(UpdateMachine&)> setUp = nullptr;  // the flash's BIOS and the image
};

void PrintTo(const ScreenCase& c, std::ostream* out);

// Keys 100 s apart: the emulator's clock never reaches the next one while the program runs, so no key
// is there early to be flushed, on either side, and each box waits for its own key.
std::string ScreenCaseKeys(const ScreenCase& c);

// The case's notebook on `machine`: its profile lines and set-up, the processor's maker, and the
// screens dumped to SCREENS.TXT.
UpdateMachine ScreenCaseMachine(const ScreenCase& c, UpdateMachine machine, const std::string& vendor);

// The host build's run of the case's notebook with the case's keys.
UpdateResult RunScreenCaseOnHost(const ScreenCase& c, const UpdateMachine& machine);

// What an emulator's run of QUORIN.COM left.
struct EmulatedScreens {
    int exitCode;           // -1 when the machine went down
    std::string stoppedOn;  // the firmware log's line that took it down, or ""
    std::string console;
    std::vector<uint8_t> flash;
    std::vector<ScreenDump> screens;  // before each scripted key
};

// Exit code (or the power cycle), the console after the screen is gone, the flash, and every screen
// before every key: characters, attributes, cursor.
void ExpectSameAsHost(const ScreenCase& c, const EmulatedScreens& emulated, const UpdateResult& host);

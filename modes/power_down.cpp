// Power-down and the alarm of the unattended modes.
#include "modes/power_down.h"

#include "base/console.h"
#include "base/run_options.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "tui/keyboard.h"

namespace {

enum : uint16_t { PowerCycleFunction = 0xE826, PowerOffFunction = 0xEA5A };

}  // namespace

void PowerDown()
{
    DelayMs(2000);
    Registers regs = {};
    regs.a.x = RunOptions.powerCycle ? PowerCycleFunction : PowerOffFunction;
    CallFirmware(regs);
    if (regs.carry) PrintMessageLine(60);
    WaitForever();
}

void AlarmUntilKey()
{
    for (;;) {
        PrintChar('\a');
        DelayMs(1000);
        if (KeyAvailable()) {
            ReadKey();
            return;
        }
    }
}

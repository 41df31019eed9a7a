// Power-down at the end of a run under /C or /!.
#include "modes/power_down.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "platform/timer.h"

void PowerDown()
{
    DelayMs(2000);
    if (!RequestPowerDown(RunOptions.powerCycle != 0)) PrintMessageLine(MsgPleasePowerOff);
    WaitForever();
}

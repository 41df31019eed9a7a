// The alarm of the unattended modes: nobody may be watching the screen.
#include "modes/unattended/alarm.h"

#include "base/console.h"
#include "platform/timer.h"
#include "tui/keyboard.h"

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

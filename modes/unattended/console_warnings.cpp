// The batch update's warnings: the lines, the F10/Esc prompt, one key.
#include "modes/unattended/console_warnings.h"

#include "base/console.h"
#include "platform/firmware.h"

namespace {

KeyCode WarnAndAsk(uint16_t firstMessage, uint16_t lastMessage)
{
    PrintText("\n\n");
    for (uint16_t number = firstMessage; number <= lastMessage; ++number) PrintMessageLine(number);
    PrintText("\n\n");
    PrintMessagesAs("%s %s\n", 59, 62);
    return ReadKey();
}

bool FirmwareSuppressesOneWayWarning()
{
    Registers regs = {};
    regs.a.x = 0xE845;
    regs.b.x = 0x0000;
    regs.c.x = 0x00A5;
    CallFirmware(regs);
    return !regs.carry && regs.b.h == 1;
}

}  // namespace

KeyCode ShowKeyMismatchWarning() { return WarnAndAsk(77, 81); }

KeyCode ShowOneWayWarning()
{
    if (FirmwareSuppressesOneWayWarning()) return KeyF10;
    return WarnAndAsk(88, 89);
}

// The full-screen mode is not built yet. It refuses with exit code 1, so a script never reads
// success from a mode that did nothing.
#include "base/console.h"
#include "base/messages.h"
#include "modes/modes.h"
#include "platform/platform.h"

void RunInteractiveMode()
{
    PrintMessageLine(MsgInvalidCommand);
    DosExit(1);
}

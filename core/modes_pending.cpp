// Placeholders for the parts that follow start-up and are not built yet. They refuse with exit
// code 1: a script must never read success from a mode that did nothing.
#include "core/console.h"
#include "core/modes.h"
#include "core/password.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void RefuseNotBuilt()
{
    PrintMessageLine(16);
    DosExit(1);
}

}  // namespace

void LoadPasswordFile() { RefuseNotBuilt(); }
void RunUnattendedModes() { RefuseNotBuilt(); }
void RunInteractiveMode() { RefuseNotBuilt(); }

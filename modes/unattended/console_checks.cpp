// Refusals the unattended procedures share, said on the console.
#include "modes/unattended/console_checks.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_outcome.h"
#include "engine/compatibility.h"

// A battery refusal notes its outcome before printing its two lines; the damaged-file message only
// prints, so noting an outcome there is left to the caller.
bool RefuseUnlessOnAcPower()
{
    if (CheckAcPower()) return true;
    NoteOutcome(OutcomeRefused, ReasonOnBattery);
    PrintMessageLine(MsgAcPowerNeeded);
    PrintMessageLine(MsgAcPowerNeededEnd);
    return false;
}

void ShowFileDamaged()
{
    PrintMessageLine(MsgFileDamaged);
    PrintMessageLine(MsgFileDamagedHint);
}

// The unattended microcode update (/M) and its console report.
#include "modes/unattended/microcode_update.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_outcome.h"
#include "engine/microcode_programming.h"
#include "modes/run_verdict.h"
#include "modes/unattended/console_checks.h"

namespace {

// Refuses to start on battery, then lets the programming engine report its progress through a
// table of small printing callbacks. The outcome the engine returns is noted first, then turned
// into closing lines and an exit status.
void ShowStaged() { PrintMessageLine(MsgReadingMicrocode); }

void ShowPiece(UpdatePass pass, uint16_t piece)
{
    PrintFormatted(pass == PassRecovering ? MsgRecoveringBank : MsgUpdatingBank, int(piece));
}

void ShowLineEnd() { PrintText("\n"); }

const MicrocodeReport ConsoleReport = {
    .staged = ShowStaged,
    .pieceStarting = ShowPiece,
    .attemptFailed = ShowLineEnd,
    .restoreStarting = ShowLineEnd,
};

}  // namespace

uint8_t RunMicrocodeUpdate()
{
    // The refusal has already noted its outcome and printed its reason, so only the status is left
    // to give.
    if (!RefuseUnlessOnAcPower()) return 1;
    const MicrocodeOutcome outcome = ProgramMicrocode(ConsoleReport);
    NoteMicrocodeOutcome(outcome);
    // Success alone returns from inside the switch; the failures break out to the shared status 1,
    // including a successful restore, since the update itself did not take.
    switch (outcome) {
    case MicrocodeProgrammed: PrintMessagesAs("%s %s\n", MsgNewMicrocodeUsed, MsgNextPowerUp); return 0;
    case MicrocodeFileMissing: PrintMessageLine(MsgCannotRead); break;
    case MicrocodeFileShort:
        PrintMessageLine(MsgFileContentError);
        PrintMessageLine(MsgFileContentErrorHint);
        break;
    case MicrocodeFileDamaged: ShowFileDamaged(); break;
    case MicrocodeAreaOutsideFlash: PrintMessageLine(MsgNewerMachinesOnly); break;
    case MicrocodeAreaUnreadable: PrintMessageLine(MsgSavedBiosUnreadable); break;
    case MicrocodeRestored: PrintMessagesAs("\n%s\n", MsgMicrocodeRestored); break;
    case MicrocodeNotRestored: PrintMessagesAs("\n%s\n%s\n", MsgMicrocodeRecoveryFailed, MsgDoNotPowerOff); break;
    }
    return 1;
}

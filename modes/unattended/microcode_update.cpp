// The unattended microcode update (/M) and its console report.
#include "modes/unattended/microcode_update.h"

#include "base/console.h"
#include "base/messages.h"
#include "engine/microcode_programming.h"
#include "modes/unattended/console_checks.h"

namespace {

void ShowStaged() { PrintMessageLine(MsgReadingMicrocode); }

void ShowPiece(uint16_t piece) { PrintFormatted(MsgUpdatingBank, int(piece)); }

const MicrocodeReport ConsoleReport = {ShowStaged, ShowPiece};

}  // namespace

uint8_t RunMicrocodeUpdate()
{
    if (!RefuseUnlessOnAcPower()) return 1;
    switch (ProgramMicrocode(ConsoleReport)) {
    case MicrocodeProgrammed: PrintMessagesAs("%s %s\n", MsgNewMicrocodeUsed, MsgNextPowerUp); return 0;
    case MicrocodeFileMissing: PrintMessageLine(MsgCannotRead); return 1;
    case MicrocodeFileShort:
        PrintMessageLine(MsgFileContentError);
        PrintMessageLine(MsgFileContentErrorHint);
        return 1;
    case MicrocodeWriteFailed: PrintMessagesAs("\n%s\n", MsgMicrocodeRecoveryFailed); return 1;
    }
    return 1;
}

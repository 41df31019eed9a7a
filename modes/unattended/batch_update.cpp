// The unattended BIOS update: checks, warnings, programming, and its console report.
#include "modes/unattended/batch_update.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "engine/compatibility.h"
#include "engine/image_file.h"
#include "engine/update_procedure.h"
#include "modes/unattended/alarm.h"
#include "modes/unattended/console_checks.h"
#include "modes/unattended/console_password.h"
#include "modes/unattended/console_warnings.h"
#include "platform/firmware.h"

namespace {

// The console shows the number of the 64 KB piece that holds the bank.
void ShowBank(UpdatePass pass, uint16_t bank)
{
    static const MessageId Messages[] = {MsgUpdatingBank, MsgBufferingBank, MsgRecoveringBank};  // by UpdatePass
    PrintFormatted(Messages[pass], bank / 16);
}

void ShowUpdateFailed() { PrintMessagesAs("\n%s\n", MsgUpdateFailed); }
void ShowLineEnd() { PrintText("\n"); }
void ShowOlderImage() { PrintMessagesAs("\r%s\n%s\n", MsgOlderImage, MsgOlderImageEnd); }
void ShowRecoveryEnded(bool restored) { PrintMessagesAs("\n%s\n", restored ? MsgOriginalRestored : MsgRecoveryFailed); }

const UpdateReport BatchReport = {
    ShowBank,    nullptr,        nullptr,          nullptr,     ShowUpdateFailed,
    ShowLineEnd, ShowOlderImage, ShowUpdateFailed, ShowLineEnd, ShowRecoveryEnded,
};

void ShowContentError()
{
    PrintMessageLine(MsgFileContentError);
    PrintMessageLine(MsgFileContentErrorHint);
}

// Under /C or /! nobody may be watching the screen: call for attention first.
uint8_t FailureEnd()
{
    if (RunOptions.noExitToDos) AlarmUntilKey();
    return 1;
}

uint8_t ShowSuccess()
{
    PrintFormatted(MsgUpdatedFrom, ImageIdentity.fileName, ImageIdentity.newVersion);
    PrintMessagesAs("%s %s\n", MsgNewBiosUsed, MsgNextPowerUp);
    PrintMessagesAs("\n%s\n%s\n%s\n%s\n", MsgBlankScreen1, MsgBlankScreen2, MsgBlankScreen3, MsgBlankScreen4);
    EndFlashProgramming();
    return 0;
}

// The versions go into the two lines of the refusal.
void ShowUpgradePathRefusal(const char* intermediate)
{
    FillVersionSlot(MsgIncompatibleVersion, ImageIdentity.currentVersion);
    FillVersionSlot(MsgUpdateFirst, intermediate);
    PrintMessageLine(MsgIncompatibleVersion);
    PrintMessageLine(MsgUpdateFirst);
}

// False when the update must not go on; `status` then holds the exit status.
bool PrepareUpdate(uint8_t& status)
{
    status = 1;
    if (!RefuseUnlessOnAcPower() || !EnsureSetupPasswordOnConsole()) return false;
    if (!CheckImageFile()) {
        PrintMessageLine(MsgCannotRead);
        return false;
    }
    const char* intermediate = nullptr;
    if (CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion, intermediate)) {
        ShowUpgradePathRefusal(intermediate);
        return false;
    }
    PrintMessageLine(MsgReadingFile);
    if (LoadImage()) return true;
    if (SavedBiosUnreadable) {
        PrintMessageLine(MsgSavedBiosUnreadable);
        return false;
    }
    if (!KeyMismatch && !OneWay && !OlderRefused) {
        ShowContentError();
        return false;
    }
    if (OlderRefused) {
        ShowOlderImage();
        status = FailureEnd();
        return false;
    }
    if (KeyMismatch && ShowKeyMismatchWarning() != KeyF10) return false;
    if (OneWay && ShowOneWayWarning() != KeyF10) return false;
    return true;
}

}  // namespace

uint8_t RunBatchUpdate()
{
    uint8_t status = 1;
    if (!PrepareUpdate(status)) return status;
    switch (ProgramImage(BatchReport)) {
    case ProgrammingSucceeded: return ShowSuccess();
    case ProgrammingRefusedAsOlder: return FailureEnd();
    case ProgrammingMailboxRefused:
        PrintMessagesAs("\r%s\n%s\n", MsgFileContentError, MsgFileContentErrorHint);
        return FailureEnd();
    case ProgrammingSecondPassFailed:
    case ProgrammingRefusedAsOlderRecovered:
    case ProgrammingAttemptsFailed: break;
    }
    EndFlashProgramming();
    return FailureEnd();
}

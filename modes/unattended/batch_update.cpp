// The unattended BIOS update: checks, warnings, programming, and its console report.
#include "modes/unattended/batch_update.h"

#include "base/console.h"
#include "engine/password.h"
#include "modes/power_down.h"
#include "base/run_options.h"
#include "engine/compatibility.h"
#include "modes/unattended/console_warnings.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/update_procedure.h"

namespace {

// The console shows the number of the 64 KB piece that holds the bank.
void ShowBank(UpdatePass pass, uint16_t bank)
{
    static const uint16_t Messages[] = {19, 90, 21};  // by UpdatePass
    PrintFormatted(Messages[pass], bank / 16);
}

void ShowUpdateFailed() { PrintMessagesAs("\n%s\n", 11); }
void ShowLineEnd() { PrintText("\n"); }
void ShowOlderImage() { PrintMessagesAs("\r%s\n%s\n", 37, 38); }
void ShowRecoveryFailed() { PrintMessagesAs("\n%s\n", 12); }

const UpdateReport BatchReport = {
    ShowBank, nullptr, nullptr, nullptr, ShowUpdateFailed, ShowLineEnd, ShowOlderImage, ShowLineEnd, ShowRecoveryFailed,
};

// Under /C or /! nobody may be watching the screen: call for attention first.
uint8_t FailureEnd()
{
    if (RunOptions.noExitToDos) AlarmUntilKey();
    return 1;
}

uint8_t ShowSuccess()
{
    PrintFormatted(20, ImageIdentity.fileName, ImageIdentity.newVersion);
    PrintMessagesAs("%s %s\n", 52, 53);
    PrintMessagesAs("\n%s\n%s\n%s\n%s\n", 82, 83, 84, 85);
    EndFlashProgramming();
    return 0;
}

// False when the update must not go on; `status` then holds the exit status.
bool PrepareUpdate(uint8_t& status)
{
    status = 1;
    if (!CheckAcPower() || !EnsureSetupPasswordOnConsole()) return false;
    if (!CheckImageFile()) {
        PrintMessageLine(31);
        return false;
    }
    if (CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion)) {
        PrintMessageLine(41);
        PrintMessageLine(42);
        return false;
    }
    PrintMessageLine(74);
    if (LoadImage()) return true;
    if (!KeyMismatch && !OneWay && !OlderRefused) {
        PrintMessageLine(39);
        PrintMessageLine(40);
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
    case ProgrammingMailboxRefused: PrintMessagesAs("\r%s\n%s\n", 39, 40); return FailureEnd();
    case ProgrammingSecondPassFailed: ShowUpdateFailed(); return FailureEnd();
    case ProgrammingRefusedAsOlderRecovered:
    case ProgrammingAttemptsFailed: break;
    }
    EndFlashProgramming();
    return FailureEnd();
}

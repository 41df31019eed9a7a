// The unattended BIOS update: checks, warnings, programming, and its console report.
#include "modes/unattended/batch_update.h"

#include "base/console.h"
#include "base/enum_table.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "base/run_trace.h"
#include "engine/compatibility.h"
#include "engine/image_file.h"
#include "engine/update_procedure.h"
#include "modes/run_verdict.h"
#include "modes/unattended/alarm.h"
#include "modes/unattended/console_checks.h"
#include "modes/unattended/console_password.h"
#include "modes/unattended/console_warnings.h"
#include "platform/firmware.h"

namespace {

// Carries out a BIOS update with console output: checks in a fixed order, then the programming,
// then a result that serves as exit code. PassUpdateChecks stops at the first check that fails;
// the last one loads the image, so ProgramImage runs only after a load that was accepted. While
// programming, the engine reports through the BatchReport callbacks. Verdicts go to the run record
// as they become known, and FlashNotWhole carries the state of the flash into the closing report.
NumberedText BankText;

constexpr EnumEntry<UpdatePass, MessageId> PassMessages[] = {
    {PassUpdating, MsgUpdatingBank},
    {PassBuffering, MsgBufferingBank},
    {PassRecovering, MsgRecoveringBank},
};
// ShowBank uses the pass value itself as the index, without a search, so an entry out of order
// would print another pass's message.
static_assert(CoversInOrder(PassMessages, PassUpdating, PassRecovering), "a message for each pass, in its order");

// The console shows the number of the 64 KB piece that holds the bank.
void ShowBank(UpdatePass pass, uint16_t bank) { PrintNumbered(BankText, PassMessages[pass].value, int16_t(bank / 16)); }

void ShowUpdateFailed() { PrintMessagesAs("\n%s\n", MsgUpdateFailed); }
void ShowLineEnd() { PrintText("\n"); }
// The carriage return goes back to the start of the current line, so the refusal overwrites
// progress text standing there. LoadImageOnConsole shares it for a refusal before any programming.
void ShowOlderImage() { PrintMessagesAs("\r%s\n%s\n", MsgOlderImage, MsgOlderImageEnd); }
// What to do about a flash that is not whole follows once the outcome says why.
void ShowRecoveryEnded(bool restored) { PrintMessagesAs("\n%s\n", restored ? MsgOriginalRestored : MsgRecoveryFailed); }

const UpdateReport BatchReport = {
    .bankStarting = ShowBank,
    .firstPassWriteFailed = ShowUpdateFailed,
    .verificationFailed = ShowLineEnd,
    .refusedAsOlder = ShowOlderImage,
    .secondPassFailed = ShowUpdateFailed,
    .recoveryStarting = ShowLineEnd,
    .recoveryEnded = ShowRecoveryEnded,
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

bool CheckImageFileOnConsole()
{
    if (CheckImageFile()) {
        NoteImageFileRead(ImageIdentity.fileName);
        return true;
    }
    NoteOutcome(OutcomeRefused, ReasonFileNotFound);
    PrintMessageLine(MsgCannotRead);
    return false;
}

// The versions go into the two lines of the refusal.
bool CheckUpgradePathOnConsole()
{
    const char* intermediate = nullptr;
    // True means the direct step is refused; intermediate then names the version to install first.
    if (!CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion, intermediate)) return true;
    NoteOutcome(OutcomeRefused, ReasonUpgradePath);
    // Both slots are filled before printing, because the versions become part of the message texts
    // themselves.
    FillVersionSlot(MsgIncompatibleVersion, ImageIdentity.currentVersion);
    FillVersionSlot(MsgUpdateFirst, intermediate);
    PrintMessageLine(MsgIncompatibleVersion);
    PrintMessageLine(MsgUpdateFirst);
    return false;
}

bool LoadImageOnConsole()
{
    PrintMessageLine(MsgReadingFile);
    const LoadOutcome outcome = LoadImage();
    Trace(TraceImageJudged, outcome);
    NoteLoadOutcome(outcome);
    switch (outcome) {
    case LoadReady: return true;
    case LoadNeedsConsent:
        // Only F10 consents. An image with both conditions needs two consents, and declining the
        // first skips the second question. NoteLoadOutcome records nothing for this outcome, so
        // each refusal by the user is noted here.
        if (KeyMismatch && ShowKeyMismatchWarning() != KeyF10) {
            NoteOutcome(OutcomeDeclined, ReasonKeyWarningDeclined);
            return false;
        }
        if (!OneWay || ShowOneWayWarning() == KeyF10) return true;
        NoteOutcome(OutcomeDeclined, ReasonOneWayDeclined);
        return false;
    case LoadRefusedAsOlder:
        ShowOlderImage();
        // Called for the alarm alone: the false below already leads RunBatchUpdate to return 1.
        FailureEnd();
        return false;
    case LoadSavedBiosUnreadable: PrintMessageLine(MsgSavedBiosUnreadable); return false;
    case LoadFlashUnreadable: PrintMessageLine(MsgCurrentBiosUnreadable); return false;
    case LoadFileUnreadable: ShowContentError(); return false;
    case LoadFileChanged: PrintMessageLine(MsgCannotRead); return false;
    case LoadFileDamaged: ShowFileDamaged(); return false;
    }
    return false;
}

// Each check says on the console why it stops the update, and is traced at its own point.
struct UpdateCheck {
    TracePoint point;
    bool (*passes)();
};

// Run in this order, which is the order of their trace points.
constexpr UpdateCheck UpdateChecks[] = {
    {TraceAcPowerChecked, RefuseUnlessOnAcPower},     {TracePasswordChecked, EnsureSetupPasswordOnConsole},
    {TraceImageFileChecked, CheckImageFileOnConsole}, {TraceUpgradePathChecked, CheckUpgradePathOnConsole},
    {TraceImageLoadChecked, LoadImageOnConsole},
};
static_assert(CoversInOrder(UpdateChecks, &UpdateCheck::point, TraceAcPowerChecked, TraceImageLoadChecked),
              "a check for each trace point of the checks, in their order");

}  // namespace

bool PassUpdateChecks()
{
    for (const UpdateCheck& check : UpdateChecks) {
        const bool passed = check.passes();
        // Traced before the result is acted on, so a failing check leaves its trace too. If the
        // upgrade path fails, four points are traced and LoadImage is never called.
        Trace(check.point, passed);
        if (!passed) return false;
    }
    return true;
}

uint8_t RunBatchUpdate()
{
    if (!PassUpdateChecks()) return 1;
    const ProgrammingOutcome outcome = ProgramImage(BatchReport);
    NoteProgrammingOutcome(outcome);
    // Must follow NoteProgrammingOutcome, which sets both variables. After
    // ProgrammingAttemptsFailed without a restored original, this prints MsgDoNotPowerOff.
    if (FlashNotWhole) PrintMessageLine(NotWholeAdvice);
    switch (outcome) {
    case ProgrammingSucceeded: return ShowSuccess();
    case ProgrammingRefusedAsOlder: return FailureEnd();
    case ProgrammingMailboxRefused:
        PrintMessagesAs("\r%s\n%s\n", MsgFileContentError, MsgFileContentErrorHint);
        return FailureEnd();
    case ProgrammingSecondPassFailed:
    case ProgrammingRefusedAsOlderRecovered:
    case ProgrammingAttemptsFailed:
    case ProgrammingBufferingFailed: break;
    }
    // Comes before FailureEnd, which under noExitToDos does not return until a key is pressed.
    EndFlashProgramming();
    return FailureEnd();
}

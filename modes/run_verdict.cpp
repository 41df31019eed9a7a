// The run record's verdict where the engine decides: the loading, the programming, the microcode
// update. Refused when nothing was programmed, restored when the flash holds what it held before.
#include "modes/run_verdict.h"

#include "base/messages.h"
#include "base/run_outcome.h"

bool FlashNotWhole;
uint16_t NotWholeAdvice = MsgDoNotPowerOff;

namespace {

RunReason FailedAttemptReason()
{
    return LastAttemptFailure == AttemptVerifyFailed ? ReasonVerifyFailed : ReasonWriteFailed;
}

// A failure after which the flash holds what it held before: restored, unless that was not whole.
RunOutcome Unchanged() { return FlashNotWhole ? OutcomeFailed : OutcomeRestored; }

}  // namespace

void NoteLoadOutcome(LoadOutcome outcome)
{
    switch (outcome) {
    case LoadReady:
    case LoadNeedsConsent: return;
    case LoadRefusedAsOlder: NoteOutcome(OutcomeRefused, ReasonOlderImage); return;
    case LoadSavedBiosUnreadable: NoteOutcome(OutcomeRefused, ReasonFlashReadsDiffer); return;
    case LoadFlashUnreadable: NoteOutcome(OutcomeRefused, ReasonFlashUnreadable); return;
    case LoadFileUnreadable: NoteOutcome(OutcomeRefused, ReasonFileUnreadable); return;
    case LoadFileChanged: NoteOutcome(OutcomeRefused, ReasonFileChanged); return;
    case LoadFileDamaged: NoteOutcome(OutcomeRefused, ReasonFileDamaged); return;
    }
}

void NoteProgrammingOutcome(ProgrammingOutcome outcome)
{
    NoteAttemptsWritten(AttemptsWritten);
    RunReason reason = ReasonNone;
    switch (outcome) {
    case ProgrammingSucceeded:
        FlashNotWhole = false;
        NoteOutcome(OutcomeUpdated, ReasonNone);
        return;
    case ProgrammingRefusedAsOlder: NoteOutcome(OutcomeRefused, ReasonFirmwareRefusedOlder); return;
    case ProgrammingMailboxRefused: NoteOutcome(OutcomeRefused, ReasonMailboxRefused); return;
    case ProgrammingBufferingFailed: NoteOutcome(Unchanged(), ReasonBufferingFailed); return;
    // The saved contents were written back.
    case ProgrammingRefusedAsOlderRecovered: reason = ReasonFirmwareRefusedOlder; break;
    case ProgrammingSecondPassFailed: reason = ReasonWriteFailed; break;
    case ProgrammingAttemptsFailed: reason = FailedAttemptReason(); break;
    }
    if (!OriginalRestored) {
        FlashNotWhole = true;
        // The same image would be refused again.
        NotWholeAdvice = reason == ReasonFirmwareRefusedOlder ? MsgUpdateWithNewerBios : MsgDoNotPowerOff;
    }
    NoteOutcome(Unchanged(), reason);
}

void NoteMicrocodeOutcome(MicrocodeOutcome outcome)
{
    NoteAttemptsWritten(AttemptsWritten);
    // MCU.BIN counts as read once it was opened.
    if (outcome != MicrocodeFileMissing && outcome != MicrocodeAreaOutsideFlash) NoteImageFileRead(MicrocodeFileName);
    switch (outcome) {
    case MicrocodeProgrammed: NoteOutcome(OutcomeUpdated, ReasonNone); return;
    case MicrocodeFileMissing: NoteOutcome(OutcomeRefused, ReasonFileNotFound); return;
    case MicrocodeFileShort: NoteOutcome(OutcomeRefused, ReasonFileUnreadable); return;
    case MicrocodeFileDamaged: NoteOutcome(OutcomeRefused, ReasonFileDamaged); return;
    case MicrocodeAreaOutsideFlash: NoteOutcome(OutcomeRefused, ReasonOutsideFlash); return;
    case MicrocodeAreaUnreadable: NoteOutcome(OutcomeRefused, ReasonFlashReadsDiffer); return;
    case MicrocodeRestored: NoteOutcome(OutcomeRestored, FailedAttemptReason()); return;
    case MicrocodeNotRestored:
        FlashNotWhole = true;
        NoteOutcome(OutcomeFailed, FailedAttemptReason());
        return;
    }
}

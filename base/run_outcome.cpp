// The run's verdict and the message that said why, gathered as the program shows its messages.
#include "base/run_outcome.h"

#include "base/messages.h"

RunOutcomeRecord RunOutcomeState = {OutcomeRefused, MsgNone, MsgNone, 0, nullptr};

namespace {

// Messages that say why a run stops.
const MessageId StopReasons[] = {
    MsgUsage,
    MsgUpdateFailed,
    MsgRecoveryFailed,
    MsgMicrocodeRecoveryFailed,
    MsgPasswordFileMissing,
    MsgPasswordFileInvalid,
    MsgCmosResetFailed,
    MsgCannotWrite,
    MsgCannotRead,
    MsgFlashWriteFailure,
    MsgAcPowerNeeded,
    MsgOlderImage,
    MsgFileContentError,
    MsgIncompatibleVersion,
    MsgNewerMachinesOnly,
    MsgProtectedMode,
    MsgNotEnoughMemory,
    MsgOriginalRestored,
    MsgMicrocodeRestored,
    MsgSavedBiosUnreadable,
    MsgOriginalNotRestored,
    MsgNothingWritten,
    MsgCurrentBiosUnreadable,
    MsgFileDamaged,
};

// Questions a person may answer either way, and a password that may be typed again: the reason only
// when the run stops with nothing else said.
const MessageId DeclinedReasons[] = {MsgKeyMismatch1, MsgOneWay1, MsgAntiTheft1, MsgInvalidPassword};

template <uint16_t Count>
bool Among(uint16_t number, const MessageId (&list)[Count])
{
    for (MessageId listed : list) {
        if (listed == number) return true;
    }
    return false;
}

}  // namespace

void NoteMessageShown(uint16_t number)
{
    if (RunOutcomeState.reason == MsgNone && Among(number, StopReasons)) RunOutcomeState.reason = number;
    if (Among(number, DeclinedReasons)) RunOutcomeState.declinedReason = number;
}

void NoteAttemptStarting() { ++RunOutcomeState.attempts; }

void NoteOutcome(RunOutcome outcome) { RunOutcomeState.outcome = outcome; }

void NoteImageFileRead(const char* name) { RunOutcomeState.imageFile = name; }

void NoteNewTry()
{
    if (RunOutcomeState.outcome == OutcomeRefused)
        RunOutcomeState = RunOutcomeRecord{OutcomeRefused, MsgNone, MsgNone, 0, nullptr};
}

uint16_t OutcomeReason()
{
    if (RunOutcomeState.outcome == OutcomeUpdated) return MsgNone;
    return RunOutcomeState.reason != MsgNone ? RunOutcomeState.reason : RunOutcomeState.declinedReason;
}

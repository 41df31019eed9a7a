// The run's verdict as the program decides it, kept for the run record.
#include "base/run_outcome.h"

// Small setters gather the run's result in one global record, which reads as refused without a
// reason until a verdict is noted.
RunOutcomeRecord RunOutcomeState = {OutcomeRefused, ReasonNone, 0, CmosNotAsked, 0, nullptr};

namespace {

bool Wrote(RunOutcome outcome)
{
    return outcome == OutcomeUpdated || outcome == OutcomeRestored || outcome == OutcomeFailed;
}

}  // namespace

void NoteOutcome(RunOutcome outcome, RunReason reason)
{
    // After an update, a later refused or declined stops here, while a later restored or failed
    // replaces both outcome and reason.
    if (Wrote(RunOutcomeState.outcome) && !Wrote(outcome)) return;
    RunOutcomeState.outcome = outcome;
    RunOutcomeState.reason = reason;
}

void NoteAttemptsWritten(uint8_t attempts) { RunOutcomeState.attempts = uint8_t(RunOutcomeState.attempts + attempts); }

void NoteImageFileRead(const char* name) { RunOutcomeState.imageFile = name; }

void NoteCmosReset(bool done) { RunOutcomeState.cmos = done ? CmosReset : CmosResetFailed; }

void NoteLearned(uint8_t what) { RunOutcomeState.learned = uint8_t(RunOutcomeState.learned | what); }

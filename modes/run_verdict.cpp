// The record's verdict for each outcome of the update and of the microcode update: refused when
// nothing was programmed because someone said no, restored when the flash holds what it held before.
#include "modes/run_verdict.h"

#include "base/messages.h"
#include "base/run_outcome.h"

bool FlashNotWhole;
uint16_t NotWholeAdvice = MsgDoNotPowerOff;

namespace {

enum Verdict : uint8_t { Refused, Updated, Restored, WrittenBack };

const Verdict ProgrammingVerdicts[] = {
    Updated,      // ProgrammingSucceeded
    Refused,      // ProgrammingRefusedAsOlder
    WrittenBack,  // ProgrammingRefusedAsOlderRecovered
    Refused,      // ProgrammingMailboxRefused
    WrittenBack,  // ProgrammingSecondPassFailed
    WrittenBack,  // ProgrammingAttemptsFailed
    Restored,     // ProgrammingBufferingFailed: nothing reached the flash
};
static_assert(sizeof ProgrammingVerdicts / sizeof *ProgrammingVerdicts == ProgrammingBufferingFailed + 1,
              "a verdict for each programming outcome");

struct MicrocodeVerdict {
    RunOutcome outcome;
    bool fileRead;
};

const MicrocodeVerdict MicrocodeVerdicts[] = {
    {OutcomeUpdated, true},   // MicrocodeProgrammed
    {OutcomeRefused, false},  // MicrocodeFileMissing
    {OutcomeRefused, true},   // MicrocodeFileShort
    {OutcomeRefused, true},   // MicrocodeFileDamaged
    {OutcomeRefused, false},  // MicrocodeAreaOutsideFlash
    {OutcomeRefused, true},   // MicrocodeAreaUnreadable
    {OutcomeRestored, true},  // MicrocodeRestored
    {OutcomeFailed, true},    // MicrocodeNotRestored
};
static_assert(sizeof MicrocodeVerdicts / sizeof *MicrocodeVerdicts == MicrocodeNotRestored + 1,
              "a verdict for each microcode outcome");

}  // namespace

void NoteProgrammingOutcome(ProgrammingOutcome outcome)
{
    static const RunOutcome Outcomes[] = {OutcomeRefused, OutcomeUpdated, OutcomeRestored};  // by Verdict
    const Verdict verdict = ProgrammingVerdicts[outcome];
    if (verdict == Updated) FlashNotWhole = false;
    if (verdict == WrittenBack && !OriginalRestored) {
        FlashNotWhole = true;
        // The same image would be refused again.
        NotWholeAdvice = outcome == ProgrammingRefusedAsOlderRecovered ? MsgUpdateWithNewerBios : MsgDoNotPowerOff;
    }
    // Short of an update that succeeds, no later try makes whole what an earlier one left not whole.
    if (FlashNotWhole) NoteOutcome(OutcomeFailed);
    else if (verdict == WrittenBack) NoteOutcome(OutcomeRestored);
    else NoteOutcome(Outcomes[verdict]);
}

void NoteMicrocodeOutcome(MicrocodeOutcome outcome)
{
    const MicrocodeVerdict& verdict = MicrocodeVerdicts[outcome];
    NoteOutcome(verdict.outcome);
    if (outcome == MicrocodeNotRestored) FlashNotWhole = true;
    if (verdict.fileRead) NoteImageFileRead(MicrocodeFileName);
}

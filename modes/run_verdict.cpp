// The record's verdict for each outcome of the update and of the microcode update: refused when
// nothing was programmed because someone said no, restored when the flash holds what it held before.
#include "modes/run_verdict.h"

#include "base/enum_table.h"
#include "base/messages.h"
#include "base/run_outcome.h"

bool FlashNotWhole;
uint16_t NotWholeAdvice = MsgDoNotPowerOff;

namespace {

enum Verdict : uint8_t { Refused, Updated, Restored, WrittenBack };

constexpr EnumEntry<ProgrammingOutcome, Verdict> ProgrammingVerdicts[] = {
    {ProgrammingSucceeded, Updated},
    {ProgrammingRefusedAsOlder, Refused},
    {ProgrammingRefusedAsOlderRecovered, WrittenBack},
    {ProgrammingMailboxRefused, Refused},
    {ProgrammingSecondPassFailed, WrittenBack},
    {ProgrammingAttemptsFailed, WrittenBack},
    {ProgrammingBufferingFailed, Restored},  // nothing reached the flash
};
static_assert(CoversInOrder(ProgrammingVerdicts, ProgrammingSucceeded, ProgrammingBufferingFailed),
              "a verdict for each programming outcome, in its order");

struct MicrocodeVerdict {
    MicrocodeOutcome result;
    RunOutcome outcome;
    bool fileRead;
};

constexpr MicrocodeVerdict MicrocodeVerdicts[] = {
    {MicrocodeProgrammed, OutcomeUpdated, true},        {MicrocodeFileMissing, OutcomeRefused, false},
    {MicrocodeFileShort, OutcomeRefused, true},         {MicrocodeFileDamaged, OutcomeRefused, true},
    {MicrocodeAreaOutsideFlash, OutcomeRefused, false}, {MicrocodeAreaUnreadable, OutcomeRefused, true},
    {MicrocodeRestored, OutcomeRestored, true},         {MicrocodeNotRestored, OutcomeFailed, true},
};
static_assert(CoversInOrder(MicrocodeVerdicts, &MicrocodeVerdict::result, MicrocodeProgrammed, MicrocodeNotRestored),
              "a verdict for each microcode outcome, in its order");

// WrittenBack has none of its own: the read-back decides.
constexpr EnumEntry<Verdict, RunOutcome> VerdictOutcomes[] = {
    {Refused, OutcomeRefused},
    {Updated, OutcomeUpdated},
    {Restored, OutcomeRestored},
};
static_assert(CoversInOrder(VerdictOutcomes, Refused, Restored),
              "an outcome for each verdict but WrittenBack, in its order");

}  // namespace

void NoteProgrammingOutcome(ProgrammingOutcome outcome)
{
    const Verdict verdict = ProgrammingVerdicts[outcome].value;
    if (verdict == Updated) FlashNotWhole = false;
    if (verdict == WrittenBack && !OriginalRestored) {
        FlashNotWhole = true;
        // The same image would be refused again.
        NotWholeAdvice = outcome == ProgrammingRefusedAsOlderRecovered ? MsgUpdateWithNewerBios : MsgDoNotPowerOff;
    }
    // Short of an update that succeeds, no later try makes whole what an earlier one left not whole.
    if (FlashNotWhole) NoteOutcome(OutcomeFailed);
    else if (verdict == WrittenBack) NoteOutcome(OutcomeRestored);
    else NoteOutcome(VerdictOutcomes[verdict].value);
}

void NoteMicrocodeOutcome(MicrocodeOutcome outcome)
{
    const MicrocodeVerdict& verdict = MicrocodeVerdicts[outcome];
    NoteOutcome(verdict.outcome);
    if (outcome == MicrocodeNotRestored) FlashNotWhole = true;
    if (verdict.fileRead) NoteImageFileRead(MicrocodeFileName);
}

// The unattended road: the mode's procedure, the CMOS reset, then the exit or the power-down.
#include "base/console.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "engine/exit_cleanup.h"
#include "modes/modes.h"
#include "modes/power_down.h"
#include "modes/run_record.h"
#include "modes/run_verdict.h"
#include "modes/unattended/batch_update.h"
#include "modes/unattended/microcode_update.h"
#include "platform/firmware.h"
#include "platform/platform.h"

namespace {

struct ModeProcedure {
    uint16_t mode;
    uint8_t (*run)();
};

const ModeProcedure ModeProcedures[] = {
    {RunModeUpdate, RunBatchUpdate},
    {RunModeMicrocode, RunMicrocodeUpdate},
};

}  // namespace

void RunUnattendedModes()
{
    uint8_t status = 0;
    for (const ModeProcedure& procedure : ModeProcedures) {
        if (procedure.mode == RunOptions.mode) status = procedure.run();
    }
    if (RunOptions.mode == RunModeCmosResetOnly) NoteOutcome(OutcomeNoUpdate, ReasonNone);
    if (RunOptions.cmosReset) {
        const bool reset = ResetCmos();
        NoteCmosReset(reset);
        if (!reset) {
            PrintMessageLine(MsgCmosResetFailed);
            // A script must see that the reset it asked for did not happen, after /U or /M as well.
            status = 1;
        }
    }
    WriteRunRecord(status);
    if (RunOptions.noExitToDos && !FlashNotWhole) {
        ExitCleanup();
        PowerDown();
    }
    DosExit(status);
}

// The interactive update: loading and its warnings in boxes, then the update skeleton reporting
// through the progress box, each change of it a full redraw.
#include "modes/interactive/interactive_update.h"

#include "base/messages.h"
#include "base/run_outcome.h"
#include "engine/compatibility.h"
#include "engine/image_file.h"
#include "engine/update_procedure.h"
#include "modes/run_verdict.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/keyboard.h"

namespace {

// The progress box stuffs KeyGoOn after each full redraw; RunDialog reads it back as the step
// value StepAgain and so calls RunInteractiveUpdate again, which then runs the update.
static_assert(uint16_t(KeyGoOn) == uint16_t(StepAgain),
              "the go-on key is read back as the step value that runs the update");

// What the progress box shows.
struct ProgressView {
    uint16_t pass;
    uint16_t detail;
    bool detailShown;
    uint16_t percent;
};

// A redraw that would show the same screen again is left out.
struct ProgressState {
    ProgressView shown;
    ProgressView wanted;
    bool shownValid;
};

ProgressState Progress;

bool Same(const ProgressView& a, const ProgressView& b)
{
    return a.pass == b.pass && a.detail == b.detail && a.detailShown == b.detailShown &&
           (!a.detailShown || a.detail != MsgProgressPercent || a.percent == b.percent);
}

void Redraw()
{
    const ProgressView& wanted = Progress.wanted;
    if (Progress.shownValid && Same(Progress.shown, wanted)) return;
    DialogItem* lines = ProgressBox.items;
    lines[ProgressPassLine].text = wanted.pass;
    lines[ProgressDetailLine].text = wanted.detail;
    lines[ProgressDetailLine].flags = uint8_t(wanted.detailShown ? Bracketed : Bracketed | LineHidden);
    SetProgressPercent(WritableMessageText(MsgProgressPercent), wanted.percent);
    ShowScreen(&ProgressBox, RunInteractiveUpdate, StepRedrawn);
    Progress.shown = wanted;
    Progress.shownValid = true;
}

// Also while no percentage is shown (the mailbox's first pass): the box must say what is happening.
void ShowPercentFromZero()
{
    Progress.wanted.percent = 0;
    Redraw();
}

void ShowBankDone(uint16_t bank, uint16_t banks)
{
    if (!Progress.wanted.detailShown) return;
    Progress.wanted.percent = uint16_t(uint32_t(bank) * 100 / banks);
    Redraw();
}

void ShowSecondPass()
{
    Progress.wanted.pass = MsgUpdatingSystemBios;
    Progress.wanted.detailShown = true;
    Progress.wanted.percent = 0;
}

// The recovery says what it does: the bar that climbs again is the saved BIOS going back.
void ShowRecovery()
{
    Progress.wanted.pass = MsgRestoringOriginal;
    Progress.wanted.detailShown = true;
    ShowPercentFromZero();
}

// Each attempt starts with the first pass: the mailbox's buffers without a percentage.
void ShowAttempt()
{
    NoteAttemptStarting();
    Progress.wanted.pass = MailboxPresent ? MsgBufferingSystemBios : MsgUpdatingSystemBios;
    Progress.wanted.detailShown = !MailboxPresent;
    ShowPercentFromZero();
}

const UpdateReport ProgressReport = {
    .bankDone = ShowBankDone,
    .attemptStarting = ShowAttempt,
    .secondPassStarting = ShowSecondPass,
    .recoveryStarting = ShowRecovery,
};

// A warning's answer. F1 means Help here as everywhere, never "go on": Help is shown over the
// warning, then the screen beneath and the warning again.
KeyCode AnswerWarning(Dialog& box)
{
    for (;;) {
        const KeyCode key = PopupDialog(box, nullptr);
        if (key != KeyF1) return key;
        PopupDialog(HelpBox, &box);
        ShowScreen(&ProgressBox, nullptr, StepRedrawn);
    }
}

// Keys typed ahead, and the go-on keys every redraw placed, must not answer the box.
uint16_t Fail(Dialog& box)
{
    FlushKeys();
    PopupDialog(box, nullptr);
    return KeyEsc;
}

// After the saved BIOS was written back: whether the read-back found it whole.
uint16_t FailAfterRecovery(Dialog& restored, Dialog& notRestored)
{
    return Fail(OriginalRestored ? restored : notRestored);
}

// False when the update must not go on.
bool LoadAndConfirm()
{
    if (IsIntelProcessor()) {
        FlushKeys();
        if (AnswerWarning(AntiTheftBox) == KeyEsc) return false;
    }
    Progress.wanted.detail = MsgReadingFile;
    Progress.wanted.detailShown = true;
    Redraw();
    const LoadOutcome outcome = LoadImage();
    if (outcome != LoadReady) FlushKeys();
    switch (outcome) {
    case LoadReady: return true;
    case LoadNeedsConsent:
        if (KeyMismatch && AnswerWarning(KeyMismatchBox) == KeyEsc) return false;
        return !OneWay || AnswerWarning(OneWayBox) != KeyEsc;
    case LoadRefusedAsOlder: PopupDialog(OlderBiosBox, nullptr); return false;
    case LoadSavedBiosUnreadable: PopupDialog(SavedBiosUnreadableBox, nullptr); return false;
    case LoadFlashUnreadable: PopupDialog(FlashUnreadableBox, nullptr); return false;
    case LoadFileUnreadable: PopupDialog(ContentErrorBox, nullptr); return false;
    case LoadFileChanged: PopupDialog(ReadErrorBox, nullptr); return false;
    case LoadFileDamaged: PopupDialog(FileDamagedBox, nullptr); return false;
    }
    return false;
}

uint16_t RunUpdate()
{
    Progress.shownValid = false;
    Progress.wanted.pass = ProgressBox.items[ProgressPassLine].text;
    Progress.wanted.percent = 0;
    if (!LoadAndConfirm()) return KeyEsc;
    Progress.wanted.detail = MsgProgressPercent;
    const ProgrammingOutcome outcome = ProgramImage(ProgressReport);
    NoteProgrammingOutcome(outcome);
    switch (outcome) {
    case ProgrammingSucceeded: return KeyF10;
    case ProgrammingRefusedAsOlder: return Fail(OlderBiosBox);
    case ProgrammingRefusedAsOlderRecovered: return FailAfterRecovery(OlderRestoredBox, OlderNotRestoredBox);
    case ProgrammingMailboxRefused: return Fail(ContentErrorBox);
    case ProgrammingBufferingFailed: return Fail(NothingWrittenBox);
    case ProgrammingSecondPassFailed:
    case ProgrammingAttemptsFailed: break;
    }
    return FailAfterRecovery(FlashErrorBox, RecoveryFailedBox);
}

}  // namespace

uint16_t RunInteractiveUpdate(uint16_t step)
{
    if (step == StepRedrawn) {
        StuffKey(KeyGoOn);
        return StepRedrawn;
    }
    return RunUpdate();
}

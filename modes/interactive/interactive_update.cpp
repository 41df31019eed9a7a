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

void PutInBox(const ProgressView& view)
{
    DialogItem* lines = ProgressBox.items;
    lines[ProgressPassLine].text = view.pass;
    lines[ProgressDetailLine].text = view.detail;
    lines[ProgressDetailLine].flags = uint8_t(view.detailShown ? Bracketed : Bracketed | LineHidden);
    SetProgressPercent(WritableMessageText(MsgProgressPercent), view.percent);
}

void Redraw()
{
    const ProgressView& wanted = Progress.wanted;
    if (Progress.shownValid && Same(Progress.shown, wanted)) return;
    PutInBox(wanted);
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

// The screen beneath the warnings: an answered warning is gone before the next is drawn.
void ShowProgressBeneath() { ShowScreen(&ProgressBox, nullptr, StepRedrawn); }

// A warning's answer: only a key pressed while it is on the screen, never one typed ahead or one of
// the go-on keys the redraws placed. F1 means Help here as everywhere, never "go on": Help is shown
// over the warning, then the screen beneath and the warning again.
KeyCode AnswerWarning(Dialog& box)
{
    for (;;) {
        FlushKeys();
        const KeyCode key = PopupDialog(box, nullptr);
        if (key != KeyF1) return key;
        PopupHelp(&box);
        ShowProgressBeneath();
    }
}

// Keys typed ahead, and the go-on keys every redraw placed, must not answer the box.
uint16_t Fail(Dialog& box)
{
    FlushKeys();
    PopupDialog(box, nullptr);
    return KeyEsc;
}

// After the saved BIOS was written back: whether the flash is whole again. A try that started on a
// flash an earlier try left not whole wrote back that same mix.
uint16_t FailAfterRecovery(Dialog& restored, Dialog& notRestored)
{
    if (!FlashNotWhole) return Fail(restored);
    notRestored.items[notRestored.count - 1].text = NotWholeAdvice;
    return Fail(notRestored);
}

// Whether the person goes on past a warning; Esc is their no.
bool Consents(Dialog& box, RunReason declined)
{
    if (AnswerWarning(box) != KeyEsc) return true;
    NoteOutcome(OutcomeDeclined, declined);
    return false;
}

// False when the update must not go on.
bool LoadAndConfirm()
{
    if (IsIntelProcessor() && !Consents(AntiTheftBox, ReasonAntiTheftDeclined)) return false;
    Progress.wanted.detail = MsgReadingFile;
    Progress.wanted.detailShown = true;
    Redraw();
    const LoadOutcome outcome = LoadImage();
    NoteLoadOutcome(outcome);
    switch (outcome) {
    case LoadReady: return true;
    case LoadNeedsConsent:
        if (KeyMismatch) {
            if (!Consents(KeyMismatchBox, ReasonKeyWarningDeclined)) return false;
            if (OneWay) ShowProgressBeneath();
        }
        return !OneWay || Consents(OneWayBox, ReasonOneWayDeclined);
    case LoadRefusedAsOlder: Fail(OlderBiosBox); return false;
    case LoadSavedBiosUnreadable: Fail(SavedBiosUnreadableBox); return false;
    case LoadFlashUnreadable: Fail(FlashUnreadableBox); return false;
    case LoadFileUnreadable: Fail(ContentErrorBox); return false;
    case LoadFileChanged: Fail(ReadErrorBox); return false;
    case LoadFileDamaged: Fail(FileDamagedBox); return false;
    }
    return false;
}

uint16_t RunUpdate()
{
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

void ResetProgressBox()
{
    Progress.wanted = ProgressView{MsgUpdatingSystemBios, MsgProgressPercent, true, 0};
    Progress.shownValid = false;
    PutInBox(Progress.wanted);
}

uint16_t RunInteractiveUpdate(uint16_t step)
{
    if (step == StepRedrawn) {
        StuffKey(KeyGoOn);
        return StepRedrawn;
    }
    return RunUpdate();
}

// The interactive update: loading and its warnings in boxes, then the update skeleton reporting
// through the progress box, each change of it a full redraw.
#include "modes/interactive/interactive_update.h"

#include "base/messages.h"
#include "engine/compatibility.h"
#include "engine/image_file.h"
#include "engine/update_procedure.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/keyboard.h"

namespace {

// What the progress box shows; a redraw that would show the same screen again is left out.
struct ProgressView {
    uint16_t pass;
    uint16_t detail;
    bool detailShown;
    uint16_t percent;
};

ProgressView Shown;
ProgressView Wanted;
bool ShownValid;

bool Same(const ProgressView& a, const ProgressView& b)
{
    return a.pass == b.pass && a.detail == b.detail && a.detailShown == b.detailShown &&
           (!a.detailShown || a.detail != MsgProgressPercent || a.percent == b.percent);
}

void Redraw()
{
    if (ShownValid && Same(Shown, Wanted)) return;
    DialogItem* lines = ProgressBox.items;
    lines[ProgressPassLine].text = Wanted.pass;
    lines[ProgressDetailLine].text = Wanted.detail;
    lines[ProgressDetailLine].flags = uint8_t(Wanted.detailShown ? Bracketed : Bracketed | LineHidden);
    SetProgressPercent(WritableMessageText(MsgProgressPercent), Wanted.percent);
    ShowScreen(&ProgressBox, RunInteractiveUpdate, StepRedrawn);
    Shown = Wanted;
    ShownValid = true;
}

void ShowPercentFromZero()
{
    Wanted.percent = 0;
    if (Wanted.detailShown) Redraw();
}

void ShowBankDone(uint16_t bank, uint16_t banks)
{
    if (!Wanted.detailShown) return;
    Wanted.percent = uint16_t(uint32_t(bank) * 100 / banks);
    Redraw();
}

void ShowSecondPass()
{
    Wanted.pass = MsgUpdatingSystemBios;
    Wanted.detailShown = true;
    Wanted.percent = 0;
}

const UpdateReport ProgressReport = {
    nullptr, ShowBankDone, ShowPercentFromZero, ShowSecondPass, nullptr, nullptr,
    nullptr, nullptr,      ShowPercentFromZero, nullptr,
};

// Keys typed ahead, and the go-on keys every redraw placed, must not answer a box.
KeyCode Ask(Dialog& box)
{
    FlushKeys();
    return PopupDialog(box, nullptr);
}

uint16_t Fail(Dialog& box)
{
    Ask(box);
    return KeyEsc;
}

// False when the update must not go on.
bool LoadAndConfirm()
{
    if (IsIntelProcessor() && Ask(AntiTheftBox) == KeyEsc) return false;
    Wanted.detail = MsgReadingFile;
    Wanted.detailShown = true;
    Redraw();
    if (LoadImage()) return true;
    FlushKeys();
    if (OlderRefused) {
        PopupDialog(OlderBiosBox, nullptr);
        return false;
    }
    if (!KeyMismatch && !OneWay) {
        PopupDialog(ContentErrorBox, nullptr);
        return false;
    }
    if (KeyMismatch && PopupDialog(KeyMismatchBox, nullptr) == KeyEsc) return false;
    return !OneWay || PopupDialog(OneWayBox, nullptr) != KeyEsc;
}

uint16_t RunUpdate()
{
    ShownValid = false;
    Wanted.pass = ProgressBox.items[ProgressPassLine].text;
    Wanted.percent = 0;
    if (!LoadAndConfirm()) return KeyEsc;
    Wanted.pass = MailboxPresent ? MsgBufferingSystemBios : MsgUpdatingSystemBios;
    Wanted.detail = MsgProgressPercent;
    Wanted.detailShown = !MailboxPresent;
    switch (ProgramImage(ProgressReport)) {
    case ProgrammingSucceeded: return KeyF10;
    case ProgrammingRefusedAsOlder:
    case ProgrammingRefusedAsOlderRecovered: return Fail(OlderBiosBox);
    case ProgrammingMailboxRefused: return Fail(ContentErrorBox);
    case ProgrammingSecondPassFailed:
    case ProgrammingAttemptsFailed: break;
    }
    return Fail(FlashErrorBox);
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

// The interactive mode: the menu bar with its one menu, the key loop, and the Update, Exit and
// Help actions. It ends the program.
#include "base/console.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "engine/compatibility.h"
#include "engine/exit_cleanup.h"
#include "engine/image_file.h"
#include "modes/interactive/interactive_update.h"
#include "modes/modes.h"
#include "modes/power_down.h"
#include "modes/run_record.h"
#include "modes/run_verdict.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/layout.h"
#include "tui/menu.h"
#include "tui/screen.h"
#include "tui/text_entry.h"

namespace {

enum : uint16_t { ExitItem = 1 };

bool ExitRequested;

void UpdateAction();
void ExitAction();

const MenuItem SystemBiosItems[] = {
    {MsgUpdateItem, MsgUpdateItemHint, UpdateAction, 0},
    {MsgExitItem, MsgExitItemHint, ExitAction, SeparatorBefore},
};
const PullDownMenu Menus[] = {{MsgSystemBiosMenu, SystemBiosItems, 2}};
const MenuBar Bar = {Menus, 1};

// The file must be there and readable before anything is asked of the user.
bool ImageFileReady()
{
    while (!CheckImageFile()) {
        FlushKeys();
        if (PopupDialog(ReadErrorBox, nullptr) == KeyEsc) return false;
    }
    return true;
}

// Each way out of an Update says why, as the record will; the programming's own outcome is noted
// where the update decides it.
void UpdateAction()
{
    if (!ConfirmAcPower()) return NoteOutcome(OutcomeRefused, ReasonOnBattery);
    if (!EnsureSetupPassword()) return NoteOutcome(OutcomeRefused, ReasonPasswordNotGiven);
    CheckImageFile();
    SetStatusText(ImageIdentity.fileName);
    if (!ImageFileReady()) return NoteOutcome(OutcomeRefused, ReasonFileNotFound);
    NoteImageFileRead(ImageIdentity.fileName);
    const char* intermediate = nullptr;
    if (CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion, intermediate)) {
        NoteOutcome(OutcomeRefused, ReasonUpgradePath);
        FillVersionSlot(MsgIncompatibleVersion, ImageIdentity.currentVersion);
        FillVersionSlot(MsgUpdateFirst, intermediate);
        FlushKeys();
        PopupDialog(UpgradePathBox, nullptr);
        return;
    }
    // Only a key pressed while the versions are on the screen starts the flash.
    FlushKeys();
    if (RunDialog(ConfirmBox, ShowVersionFields) == 0) return NoteOutcome(OutcomeDeclined, ReasonConfirmationDeclined);
    ResetProgressBox();
    if (RunDialog(ProgressBox, RunInteractiveUpdate) == 1) {
        FlushKeys();
        PopupDialog(UpdateCompleteBox, nullptr);
        FlushKeys();
        PopupDialog(RestartNoticeBox, nullptr);
    }
    EndFlashProgramming();
}

// While the flash holds neither image the way out is DOS, whatever /C or /! asked: a machine switched
// off now may not start again.
void ExitAction()
{
    if (FlashNotWhole) {
        LeaveNotWholeBox.items[LeaveNotWholeAdviceLine].text = NotWholeAdvice;
        if (RunDialog(LeaveNotWholeBox, nullptr) == 0) return;
    } else if (RunOptions.noExitToDos && RunDialog(PowerOffBox, nullptr) == 0) {
        return;
    }
    ExitRequested = true;
}

// The status line says it as long as it is true.
void ShowHelpOrNotWhole()
{
    if (FlashNotWhole) SetStatusText(MessageText(NotWholeAdvice));
    else ClearStatusText();
}

// Moves the highlight to the next item that is not hidden, `step` items at a time (1 or -1).
void MoveItem(int16_t step)
{
    const PullDownMenu& menu = ShownMenuBar().menus[CurrentMenu];
    do {
        if (step < 0) CurrentItem = CurrentItem == 0 ? uint16_t(menu.count - 1) : uint16_t(CurrentItem - 1);
        else CurrentItem = CurrentItem + 1 == menu.count ? 0 : uint16_t(CurrentItem + 1);
    } while (menu.items[CurrentItem].flags & ItemHidden);
}

void MoveMenu(int16_t step)
{
    const uint16_t count = ShownMenuBar().count;
    if (step < 0) CurrentMenu = CurrentMenu == 0 ? uint16_t(count - 1) : uint16_t(CurrentMenu - 1);
    else CurrentMenu = CurrentMenu + 1 == count ? 0 : uint16_t(CurrentMenu + 1);
    CurrentItem = 0;
}

// True when the screen must be drawn afresh.
bool ActOn(KeyCode key)
{
    if (IsKey(key, KeyUp, KeyGreyUp)) MoveItem(-1);
    else if (IsKey(key, KeyDown, KeyGreyDown)) MoveItem(1);
    else if (IsKey(key, KeyLeft, KeyGreyLeft)) MoveMenu(-1);
    else if (IsKey(key, KeyRight, KeyGreyRight)) MoveMenu(1);
    else if (IsKey(key, KeyEnter, KeyGreyEnter)) {
        const MenuItem& item = HighlightedItem();
        if (item.handler == nullptr || (item.flags & ItemDisabled)) return false;
        item.handler();
    } else if (key == KeyF1) {
        PopupHelp(nullptr);
    } else if (key == KeyEsc) {
        CurrentMenu = 0;
        CurrentItem = ExitItem;
        // The question shows the menu with "Exit" highlighted behind it.
        if (RunOptions.noExitToDos || FlashNotWhole) ExitAction();
        else ExitRequested = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void RunInteractiveMode()
{
    UseMenuBar(Bar);
    // Until an Update says otherwise.
    NoteOutcome(OutcomeDeclined, ReasonMenuLeft);
    InitScreen();
    HideCursor();
    ExitRequested = false;
    bool redraw = true;
    while (!ExitRequested) {
        ShowHelpOrNotWhole();
        if (redraw) ShowScreen(nullptr, nullptr, StepRedrawn);
        redraw = ActOn(ReadKey());
    }
    SetColours(7, 0);
    ShowCursor();
    InitScreen();
    if (FlashNotWhole) {
        // Said once more where it stays on the screen after the run, as the unattended road says it.
        PrintMessageLine(MsgRecoveryFailed);
        PrintMessageLine(NotWholeAdvice);
        WriteRunRecord(1);
        DosExit(1);
    }
    WriteRunRecord(0);
    if (RunOptions.noExitToDos) {
        ExitCleanup();
        PowerDown();
    }
    DosExit(0);
}

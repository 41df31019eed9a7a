// The box records: texts, flags, colour sets. A new box is a new record, not new code.
#include "tui/boxes.h"

#include "base/messages.h"
#include "engine/compatibility.h"
#include "engine/image_file.h"
#include "engine/platform_query.h"

namespace {

// Keeps the boxes as data: an array of lines goes through Box with a title, a footer and a colour
// set, and comes out as a Dialog record. The records and their lines stay writable, because
// LayoutDialog stores the measured positions in them and DrawField reads those back. Code outside
// addresses a line by its index, so the order within an array has to match the line enums in
// boxes.h. The two routines at the end tie boxes to live state: the power supply, and the versions
// in ImageIdentity.
struct ColourSet {
    uint8_t text, background, frame;
};

constexpr ColourSet Alarm = {4, 7, 4};
constexpr ColourSet Notice = {14, 3, 15};
constexpr ColourSet Help = {14, 5, 15};

// Lines is deduced from the array, so the count in the record follows when a line is added or
// removed. The record refers to the array and does not copy it, so the array must live as long as
// the box.
template <uint8_t Lines>
constexpr Dialog Box(uint16_t title, uint16_t footer, DialogItem (&items)[Lines], ColourSet colours)
{
    // The closing zeros are the geometry, which means nothing until LayoutDialog has measured and
    // placed the box.
    return Dialog{title, footer, items, Lines, colours.text, colours.background, colours.frame, 0, 0, 0, 0, 0};
}

// DrawField blanks this many cells but does not clip its text, so a version string has to fit in 5
// characters.
enum : uint8_t { PasswordFieldCells = 32, VersionFieldCells = 5 };

// The two zeros after each text are its row and field column, filled in by LayoutDialog. The third
// number is the field width, 0 for a line of text alone.
DialogItem ReadErrorLines[] = {{MsgCannotRead, 0, 0, 0, Centred}, {MsgCannotReadHint, 0, 0, 0, Centred}};
DialogItem ContentErrorLines[] = {{MsgFileContentError, 0, 0, 0, Centred}, {MsgFileContentErrorHint, 0, 0, 0, Centred}};
DialogItem FileDamagedLines[] = {{MsgFileDamaged, 0, 0, 0, Centred}, {MsgFileDamagedHint, 0, 0, 0, Centred}};
DialogItem FlashErrorLines[] = {
    {MsgFlashWriteFailure, 0, 0, 0, Centred},
    {MsgOriginalRestored, 0, 0, 0, Centred},
    {MsgTryAgain, 0, 0, 0, Centred},
};
DialogItem RecoveryFailedLines[] = {
    {MsgFlashWriteFailure, 0, 0, 0, Centred},
    {MsgOriginalNotRestored, 0, 0, 0, Centred},
    {MsgDoNotPowerOff, 0, 0, 0, Centred},
};
DialogItem NothingWrittenLines[] = {
    {MsgBufferingFailure, 0, 0, 0, Centred},
    {MsgNothingWritten, 0, 0, 0, Centred},
    {MsgTryAgain, 0, 0, 0, Centred},
};
DialogItem OlderBiosLines[] = {{MsgOlderImage, 0, 0, 0, Centred}, {MsgOlderImageEnd, 0, 0, 0, Centred}};
DialogItem OlderRestoredLines[] = {
    {MsgOlderImage, 0, 0, 0, Centred},
    {MsgOlderImageEnd, 0, 0, 0, Centred},
    {MsgOriginalRestored, 0, 0, 0, Centred},
};
DialogItem OlderNotRestoredLines[] = {
    {MsgOlderImage, 0, 0, 0, Centred},
    {MsgOlderImageEnd, 0, 0, 0, Centred},
    {MsgOriginalNotRestored, 0, 0, 0, Centred},
    {MsgDoNotPowerOff, 0, 0, 0, Centred},
};
DialogItem SavedBiosUnreadableLines[] = {
    {MsgSavedBiosUnreadable, 0, 0, 0, Centred},
    {MsgNothingWritten, 0, 0, 0, Centred},
};
DialogItem FlashUnreadableLines[] = {
    {MsgCurrentBiosUnreadable, 0, 0, 0, Centred},
    {MsgNothingWritten, 0, 0, 0, Centred},
};
DialogItem UpgradePathLines[] = {{MsgIncompatibleVersion, 0, 0, 0, Centred}, {MsgUpdateFirst, 0, 0, 0, Centred}};
// The blank row before the fourth line costs one row of height: 5 lines + 5 fixed rows + 1 = 11.
DialogItem KeyMismatchLines[] = {
    {MsgKeyMismatch1, 0, 0, 0, Centred}, {MsgKeyMismatch2, 0, 0, 0, Centred},
    {MsgKeyMismatch3, 0, 0, 0, Centred}, {MsgKeyMismatch4, 0, 0, 0, BlankBefore | Centred},
    {MsgKeyMismatch5, 0, 0, 0, Centred},
};
DialogItem OneWayLines[] = {{MsgOneWay1, 0, 0, 0, Centred}, {MsgOneWay2, 0, 0, 0, Centred}};
DialogItem AntiTheftLines[] = {{MsgAntiTheft1, 0, 0, 0, Centred}, {MsgAntiTheft2, 0, 0, 0, Centred}};
DialogItem InvalidPasswordLines[] = {{MsgInvalidPassword, 0, 0, 0, Centred}};
// With its brackets the field measures 32 + 2 = 34 cells.
DialogItem PasswordLines[] = {{MsgSetupPasswordLabel, 0, 0, PasswordFieldCells, Bracketed}};
DialogItem AcPowerLines[] = {{MsgAcPowerNeeded, 0, 0, 0, Centred}, {MsgAcPowerNeededEnd, 0, 0, 0, Centred}};
// Bracketed on a line without a field prints no brackets. It only counts as a field of 2 cells
// when measuring, which keeps the box at least 2 + 6 + 2 = 10 cells wide.
DialogItem ProgressLines[] = {{MsgUpdatingSystemBios, 0, 0, 0, Centred}, {MsgProgressPercent, 0, 0, 0, Bracketed}};
// The versions must stay at indexes 1 and 2, where ShowVersionFields writes them through
// ConfirmCurrentLine and ConfirmNewLine.
DialogItem ConfirmLines[] = {
    {MsgReplaceBios, 0, 0, 0, 0},
    {MsgCurrentVersion, 0, 0, VersionFieldCells, BlankBefore},
    {MsgNewVersion, 0, 0, VersionFieldCells, 0},
};
DialogItem UpdateCompleteLines[] = {{MsgNewBiosUsed, 0, 0, 0, Centred}, {MsgNextPowerUp, 0, 0, 0, Centred}};
DialogItem RestartNoticeLines[] = {
    {MsgBlankScreen1, 0, 0, 0, Centred},
    {MsgBlankScreen2, 0, 0, 0, Centred},
    {MsgBlankScreen3, 0, 0, 0, Centred},
    {MsgBlankScreen4, 0, 0, 0, Centred},
};
DialogItem PowerOffLines[] = {{MsgPowerOffQuestion, 0, 0, 0, Centred}};
// The advice must stay at index 1, which LeaveNotWholeAdviceLine names.
DialogItem LeaveNotWholeLines[] = {
    {MsgOriginalNotRestored, 0, 0, 0, Centred},
    {MsgDoNotPowerOff, 0, 0, 0, Centred},
    {MsgLeavesMachineOn, 0, 0, 0, BlankBefore | Centred},
};
DialogItem HelpLines[] = {
    {MsgHelpArrows, 0, 0, 0, Centred},
    {MsgHelpEnter, 0, 0, 0, Centred},
    {MsgHelpUpdate, 0, 0, 0, BlankBefore},
};

}  // namespace

Dialog ReadErrorBox = Box(MsgError, MsgPressAnyKey, ReadErrorLines, Alarm);
Dialog ContentErrorBox = Box(MsgError, MsgPressAnyKey, ContentErrorLines, Alarm);
Dialog FileDamagedBox = Box(MsgError, MsgPressAnyKey, FileDamagedLines, Alarm);
Dialog FlashErrorBox = Box(MsgError, MsgPressAnyKey, FlashErrorLines, Alarm);
Dialog RecoveryFailedBox = Box(MsgError, MsgPressAnyKey, RecoveryFailedLines, Alarm);
Dialog NothingWrittenBox = Box(MsgError, MsgPressAnyKey, NothingWrittenLines, Alarm);
Dialog OlderBiosBox = Box(MsgError, MsgPressAnyKey, OlderBiosLines, Alarm);
Dialog OlderRestoredBox = Box(MsgError, MsgPressAnyKey, OlderRestoredLines, Alarm);
Dialog OlderNotRestoredBox = Box(MsgError, MsgPressAnyKey, OlderNotRestoredLines, Alarm);
Dialog SavedBiosUnreadableBox = Box(MsgError, MsgPressAnyKey, SavedBiosUnreadableLines, Alarm);
Dialog FlashUnreadableBox = Box(MsgError, MsgPressAnyKey, FlashUnreadableLines, Alarm);
Dialog UpgradePathBox = Box(MsgError, MsgPressAnyKey, UpgradePathLines, Alarm);
// The footer is only text. F10 and Esc get their meaning when RunDialog shows the box, returning 1
// or 0; PopupDialog returns whichever key was pressed and leaves the choice to its caller.
Dialog KeyMismatchBox = Box(MsgWarning, MsgContinueOrCancel, KeyMismatchLines, Alarm);
Dialog OneWayBox = Box(MsgWarning, MsgContinueOrCancel, OneWayLines, Alarm);
Dialog AntiTheftBox = Box(MsgWarning, MsgContinueOrCancel, AntiTheftLines, Alarm);
Dialog InvalidPasswordBox = Box(MsgWarning, MsgPressAnyKey, InvalidPasswordLines, Alarm);
Dialog PasswordBox = Box(MsgEnterSetupPasswordTitle, MsgAcceptOrCancel, PasswordLines, Notice);
Dialog AcPowerBox = Box(MsgWarning, MsgPressAnyKey, AcPowerLines, Notice);
Dialog ProgressBox = Box(MsgUpdateItem, MsgPleaseWait, ProgressLines, Notice);
Dialog ConfirmBox = Box(MsgConfirmation, MsgContinueOrCancel, ConfirmLines, Notice);
Dialog UpdateCompleteBox = Box(MsgUpdateComplete, MsgPressAnyKey, UpdateCompleteLines, Notice);
Dialog RestartNoticeBox = Box(MsgWarning, MsgPressAnyKey, RestartNoticeLines, Alarm);
Dialog PowerOffBox = Box(MsgPowerOffTitle, MsgContinueOrCancel, PowerOffLines, Notice);
Dialog LeaveNotWholeBox = Box(MsgWarning, MsgContinueOrCancel, LeaveNotWholeLines, Alarm);
Dialog HelpBox = Box(MsgHelpTitle, MsgPressAnyKey, HelpLines, Help);

// Tests once and does not wait for the adapter: after the key press the answer is still 0, and a
// caller that wants another try has to call again.
uint8_t ConfirmAcPower()
{
    // The query comes before the check, so that a change of supply since the last query counts.
    QueryPlatform();
    if (CheckAcPower()) return 1;
    // No parent is passed, so no box behind is dimmed. The popup stays on the screen until the
    // caller draws over it.
    PopupDialog(AcPowerBox, nullptr);
    return 0;
}

uint16_t ShowVersionFields(uint16_t step)
{
    // Only a full redraw runs LayoutDialog, which blanks the box and sets the row and column
    // DrawField needs. On later key presses the versions are still on the screen.
    if (step == StepRedrawn) {
        DrawField(ConfirmBox, ConfirmCurrentLine, ImageIdentity.currentVersion);
        DrawField(ConfirmBox, ConfirmNewLine, ImageIdentity.newVersion);
    }
    // The value goes back unchanged, so RunDialog still sees Esc, F1 and F10 and reads another key
    // after anything else.
    return step;
}

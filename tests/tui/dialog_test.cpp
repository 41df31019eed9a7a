// The dialog engine: every box's size and corner as the layout computes them from its texts, the
// frame, the fields, and the progress text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/messages.h"
#include "platform/host/virtual_notebook.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/screen.h"

namespace {

// Both helpers read page 0, with rows and columns counted from zero, and ask for the notebook at
// each call, so they follow a newly installed one.
uint8_t CharAt(uint8_t row, uint8_t column) { return Notebook().Video().CharacterAt(0, row, column); }
uint8_t AttrAt(uint8_t row, uint8_t column) { return Notebook().Video().AttributeAt(0, row, column); }

// The pointer is not const because LayoutDialog writes the corners into the box itself.
struct BoxCase {
    const char* name;
    Dialog* box;
    int width, height, top, left;
};

// The expected corners are those of a box centred on 80 columns by 25 rows, with halves rounded
// up. ReadErrorBox is 53 x 7: (80 - 53) / 2 = 13.5 gives left 14 and (25 - 7) / 2 gives top 9. A
// changed text that alters a box's size therefore usually moves its corner too.
TEST(LayoutDialog, EveryBoxHasTheSizeAndCornerItsTextsGive)
{
    const ProgramStateGuard guard;
    const BoxCase cases[] = {
        {"ReadErrorBox", &ReadErrorBox, 53, 7, 9, 14},
        {"ContentErrorBox", &ContentErrorBox, 43, 7, 9, 19},
        {"FlashErrorBox", &FlashErrorBox, 40, 8, 9, 20},
        {"RecoveryFailedBox", &RecoveryFailedBox, 45, 8, 9, 18},
        {"NothingWrittenBox", &NothingWrittenBox, 45, 8, 9, 18},
        {"OlderBiosBox", &OlderBiosBox, 51, 7, 9, 15},
        {"OlderRestoredBox", &OlderRestoredBox, 51, 8, 9, 15},
        {"OlderNotRestoredBox", &OlderNotRestoredBox, 51, 9, 8, 15},
        {"SavedBiosUnreadableBox", &SavedBiosUnreadableBox, 57, 7, 9, 12},
        {"FlashUnreadableBox", &FlashUnreadableBox, 45, 7, 9, 18},
        {"UpgradePathBox", &UpgradePathBox, 56, 7, 9, 12},
        {"KeyMismatchBox", &KeyMismatchBox, 66, 11, 7, 7},
        {"OneWayBox", &OneWayBox, 66, 7, 9, 7},
        {"AntiTheftBox", &AntiTheftBox, 65, 7, 9, 8},
        {"InvalidPasswordBox", &InvalidPasswordBox, 27, 6, 10, 27},
        {"PasswordBox", &PasswordBox, 56, 6, 10, 12},
        {"AcPowerBox", &AcPowerBox, 40, 7, 9, 20},
        {"ProgressBox", &ProgressBox, 29, 7, 9, 26},
        {"ConfirmBox", &ConfirmBox, 34, 9, 8, 23},
        {"UpdateCompleteBox", &UpdateCompleteBox, 41, 7, 9, 20},
        {"RestartNoticeBox", &RestartNoticeBox, 54, 9, 8, 13},
        {"PowerOffBox", &PowerOffBox, 53, 6, 10, 14},
        {"HelpBox", &HelpBox, 51, 9, 8, 15},
    };
    for (const BoxCase& c : cases) {
        // A new notebook and screen for each box, so a frame left by the previous one cannot
        // satisfy the corner checks.
        InstallTestNotebook({});
        InitScreen();
        LayoutDialog(*c.box);
        // Right and bottom belong to the box, hence the added one: columns 14 to 66 are 53 wide.
        EXPECT_EQ(c.box->right - c.box->left + 1, c.width) << c.name;
        EXPECT_EQ(c.box->bottom - c.box->top + 1, c.height) << c.name;
        EXPECT_EQ(c.box->top, c.top) << c.name;
        EXPECT_EQ(c.box->left, c.left) << c.name;
        // The corners are read at the box's own coordinates, which ties the drawn frame to the
        // computed one. The four codes differ, so swapped corners fail.
        EXPECT_EQ(CharAt(c.box->top, c.box->left), 0xD5) << c.name;
        EXPECT_EQ(CharAt(c.box->top, c.box->right), 0xB8) << c.name;
        EXPECT_EQ(CharAt(c.box->bottom, c.box->left), 0xC0) << c.name;
        EXPECT_EQ(CharAt(c.box->bottom, c.box->right), 0xD9) << c.name;
    }
}

TEST(LayoutDialog, AHiddenLineTakesNoRow)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    InitScreen();
    // This replaces the item's whole flag set, so Bracketed is named again beside LineHidden.
    ProgressBox.items[ProgressDetailLine].flags = Bracketed | LineHidden;
    LayoutDialog(ProgressBox);
    // One row fewer than the 7 of the full box; (25 - 6) / 2 = 9.5 rounds up to top 10, while the
    // width and so the left column stay as they were.
    EXPECT_EQ(ProgressBox.bottom - ProgressBox.top + 1, 6);
    EXPECT_EQ(ProgressBox.top, 10);
    EXPECT_EQ(ProgressBox.left, 26);
    // The mailbox's buffering pass: its longer first line makes the box 30 wide.
    ProgressBox.items[ProgressPassLine].text = MsgBufferingSystemBios;
    // The second layout starts from the box as changed: the detail line is still hidden, and a
    // width of 30 moves the left column to (80 - 30) / 2 = 25.
    LayoutDialog(ProgressBox);
    EXPECT_EQ(ProgressBox.right - ProgressBox.left + 1, 30);
    EXPECT_EQ(ProgressBox.bottom - ProgressBox.top + 1, 6);
    EXPECT_EQ(ProgressBox.top, 10);
    EXPECT_EQ(ProgressBox.left, 25);
}

TEST(LayoutDialog, PasswordFieldLiesBetweenItsBracketsAfterTheLabel)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    InitScreen();
    LayoutDialog(PasswordBox);
    // A reference into the box, so it shows the row and column that LayoutDialog stored there.
    const DialogItem& field = PasswordBox.items[0];
    // With brackets at 31 and 64, the field takes the 32 columns from 32 to 63.
    EXPECT_EQ(field.fieldColumn, 32);
    EXPECT_EQ(CharAt(field.row, 31), '[');
    EXPECT_EQ(CharAt(field.row, 64), ']');
    EXPECT_EQ(CharAt(field.row, 15), 'S') << "the label from column 15";
    DrawField(PasswordBox, 0, "**");
    EXPECT_EQ(CharAt(field.row, 30), 0x10) << "the active field's marker";
    EXPECT_EQ(AttrAt(field.row, 30), 0x3F);
    EXPECT_EQ(CharAt(field.row, 32), '*');
    EXPECT_EQ(AttrAt(field.row, 33), 0x1F);
    // The two characters fill columns 32 and 33 only; column 40 shows that the colours go on past
    // the text.
    EXPECT_EQ(AttrAt(field.row, 40), 0x1F) << "the whole field in the active colours";
}

TEST(LayoutDialog, VersionFieldsStandUnderEachOther)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    InitScreen();
    LayoutDialog(ConfirmBox);
    // Both fields share one column, so the two versions line up.
    EXPECT_EQ(ConfirmBox.items[ConfirmCurrentLine].fieldColumn, 49);
    EXPECT_EQ(ConfirmBox.items[ConfirmNewLine].fieldColumn, 49);
    DrawField(ConfirmBox, ConfirmCurrentLine, "F.1A");
    const uint8_t row = ConfirmBox.items[ConfirmCurrentLine].row;
    // The cell left of the field at 49. An active field has 0x3F here, as the password test
    // checks.
    EXPECT_EQ(AttrAt(row, 48), 0x3E) << "an inactive field's marker cell";
    EXPECT_EQ(AttrAt(row, 49), 0x3F);
    EXPECT_EQ(CharAt(row, 49), 'F');
}

TEST(DrawFrame, TitleCentredFooterRightAlignedAndTheShadowMeetsTheCorner)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    InitScreen();
    LayoutDialog(ReadErrorBox);  // 53 x 7 at (9, 14)
    const std::string title = "Error", footer = "Press any key to continue";
    // (53 - 5) / 2 = 24 puts the title at columns 38 to 42.
    for (size_t i = 0; i < title.size(); ++i) EXPECT_EQ(CharAt(9, uint8_t(14 + (53 - 5) / 2 + i)), title[i]);
    // The footer's 25 characters take columns 41 to 65 and end just before the right corner at 66.
    // Row 15 is the bottom row, 9 + 7 - 1.
    for (size_t i = 0; i < footer.size(); ++i) EXPECT_EQ(CharAt(15, uint8_t(66 - footer.size() + i)), footer[i]);
    EXPECT_EQ(AttrAt(9, 14), 0x74) << "the alarm frame";
    EXPECT_EQ(AttrAt(9, 67), 0x07) << "no shadow beside the first row";
    // The right shadow is two columns wide, 67 and 68, just outside the frame, and begins one row
    // below the top.
    EXPECT_EQ(AttrAt(10, 67), 0x00);
    EXPECT_EQ(AttrAt(10, 68), 0x00);
    // Row 16 lies just below the box, and column 16 is its left edge 14 plus two.
    EXPECT_EQ(AttrAt(16, 16), 0x00) << "the bottom shadow starts two columns in";
    EXPECT_EQ(AttrAt(16, 68), 0x00) << "and ends under the right shadow";
    EXPECT_EQ(AttrAt(16, 15), 0x07);
}

TEST(SetProgressPercent, RightAlignsAndClearsOlderDigits)
{
    // A writable array, because SetProgressPercent edits the text in place.
    char text[] = "           0%";
    SetProgressPercent(text, 100);
    EXPECT_STREQ(text, "         100%");
    // Runs on the text that 100 left behind, so the two digits before the last must turn back into
    // spaces.
    SetProgressPercent(text, 5);
    EXPECT_STREQ(text, "           5%");
    SetProgressPercent(text, 0);
    EXPECT_STREQ(text, "           0%");
}

}  // namespace

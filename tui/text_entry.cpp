// The masked entry and the password box: the text lives in PasswordBuffer, one byte a character,
// while it is edited; the cursor place is recomputed from it on every call.
#include "tui/text_entry.h"

#include "engine/password.h"
#include "platform/firmware.h"
#include "tui/boxes.h"
#include "tui/screen.h"

namespace {

// Runs the password box until the firmware accepts the text or the user gives up. AskSetupPassword
// lets RunDialog call PasswordStep, which redraws the mask and hands the key to EditMaskedField;
// that loop reads further keys itself and returns the one that ended editing. The text in
// PasswordBuffer and the count in PasswordLength have to change together.
enum : int16_t { FieldCells = PasswordCells - 1 };

bool EndsEditing(KeyCode key)
{
    return key == KeyEsc || key == KeyF10 || key == KeyTab || key == KeyShiftTab || key == KeyF1 ||
           IsKey(key, KeyUp, KeyGreyUp) || IsKey(key, KeyDown, KeyGreyDown);
}

// A full field shows '*' in its last cell.
bool FieldFull(int16_t row, int16_t cursor, int16_t last)
{
    // The cursor stops on the last cell, so in 8 cells it stands there with 7 characters and with
    // 8; the cell on screen tells them apart. The mask must therefore be drawn before editing
    // starts.
    if (cursor != last) return false;
    SetCursor(row, cursor);
    return ReadChar() != ' ';
}

void EraseAt(uint8_t* text, int16_t row, int16_t column, int16_t cursor)
{
    ReplaceCharAt(row, cursor, ' ');
    text[cursor - column] = 0;
    --PasswordLength;
}

void DrawPasswordField()
{
    char masked[PasswordCells];
    MaskText(masked, PasswordBuffer, FieldCells);
    DrawField(PasswordBox, 0, masked);
}

bool KeepsTheField(uint16_t step)
{
    return IsKey(step, KeyEnter, KeyGreyEnter) || step == KeyTab || step == KeyShiftTab ||
           IsKey(step, KeyUp, KeyGreyUp) || IsKey(step, KeyDown, KeyGreyDown);
}

}  // namespace

KeyCode EditMaskedField(KeyCode key, uint8_t* text, int16_t row, int16_t column, int16_t cells)
{
    const int16_t last = int16_t(column + cells - 1);
    int16_t cursor = column;
    for (const uint8_t* p = text; *p != 0 && cursor < last; ++p) ++cursor;
    SetCursor(row, cursor);
    ShowCursor();
    if (key == 0) return 0;
    SetColours(15, 1);
    for (;;) {
        bool ended = false;
        // Enter, Tab, Esc, slash and Backspace carry characters of their own, so they are tested
        // before CharKeyScan would let them be stored.
        if (IsKey(key, KeyEnter, KeyGreyEnter)) {
            key = KeyTab;
            ended = true;
        } else if (EndsEditing(key)) {
            ended = true;
        } else if (IsKey(key, KeySlash, KeyGreySlash)) {
            // never stored
        } else if (key == KeyBackspace) {
            if (cursor != column) {
                // In a full field the cursor is on the last character itself; otherwise it stands
                // one past it and steps back first.
                if (!FieldFull(row, cursor, last)) --cursor;
                EraseAt(text, row, column, cursor);
            }
        } else if (IsKey(key, KeyDelete, KeyGreyDelete)) {
            if (text[cursor - column] != 0) EraseAt(text, row, column, cursor);
        } else if (CharKeyScan(key) != 0) {
            if (FieldFull(row, cursor, last)) {
                Beep();
            } else {
                SetCursor(row, cursor);
                PutChar('*');
                text[cursor - column] = uint8_t(key);
                ++PasswordLength;
                if (cursor < last) ++cursor;
            }
        }
        SetCursor(row, cursor);
        if (ended) {
            HideCursor();
            return key;
        }
        ShowCursor();
        key = ReadKey();
    }
}

void MaskText(char* destination, const uint8_t* text, int16_t cells)
{
    destination[cells] = '\0';
    bool ended = false;
    for (int16_t i = 0; i < cells; ++i) {
        ended = ended || text[i] == 0;
        destination[i] = ended ? ' ' : '*';
    }
}

uint16_t PasswordStep(uint16_t step)
{
    for (;;) {
        // These keys would end editing at once. StepAgain equals KeyGoOn, which the editor
        // ignores, so it goes on to wait for a key.
        if (KeepsTheField(step)) step = StepAgain;
        DrawPasswordField();
        const DialogItem& field = PasswordBox.items[0];
        const KeyCode key = EditMaskedField(step, PasswordBuffer, field.row, field.fieldColumn, FieldCells);
        if (key == 0 || key == KeyEsc || key == KeyF1 || key == KeyF10) return key;
        step = key;
    }
}

uint8_t AskSetupPassword()
{
    PasswordBox.items[0].fieldWidth = FieldCells;
    for (;;) {
        if (RunDialog(PasswordBox, PasswordStep) == 0) return 0;
        // Editing needs one byte a character, so widening waits until the box is left and is
        // undone before the next round. After success the buffer stays widened.
        WidenPassword();
        if (VerifySetupPassword() == 0) return 1;
        HideCursor();
        PopupDialog(InvalidPasswordBox, &PasswordBox);
        ShowScreen(&PasswordBox, PasswordStep, StepRedrawn);
        NarrowPassword();
    }
}

uint8_t EnsureSetupPassword()
{
    // Only a refusal opens the box; any other status returns 1 at once.
    if (IsPasswordRefusal(VerifySetupPassword())) return AskSetupPassword();
    return 1;
}

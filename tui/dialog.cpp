// The dialog engine: measure, place, frame, lines and fields, and the three ways to show a box.
#include "tui/dialog.h"

#include "base/messages.h"
#include "tui/boxes.h"
#include "tui/layout.h"
#include "tui/menu.h"
#include "tui/screen.h"

namespace {

// Draws and runs the boxes described by Dialog records. LayoutDialog measures a box, stores its
// position in the record and paints it; DrawFrame and DrawField work from those stored positions,
// so they need a layout first. RunDialog loops over ShowScreen, which composes a full redraw on
// the work page before showing it, and hands each key to the step routine before acting on it.
// PopupDialog instead paints over the current screen and waits for one key.
enum : uint8_t {
    // Code page 437 characters. The top corners join a double horizontal line to single sides.
    TopLeft = 0xD5,
    TopRight = 0xB8,
    DoubleLine = 0xCD,
    TeeLeft = 0xC3,
    TeeRight = 0xB4,
    Line = 0xC4,
    Side = 0xB3,
    BottomLeft = 0xC0,
    BottomRight = 0xD9,
    Marker = 0x10,
};

int16_t Larger(int16_t a, int16_t b) { return a > b ? a : b; }

// Cells a field takes for measuring: its brackets count, also around no field.
int16_t FieldCells(const DialogItem& item) { return int16_t(item.fieldWidth + (item.flags & Bracketed ? 2 : 0)); }

// The indent counts as text, so that fields still line up behind indented labels.
int16_t TextCells(const DialogItem& item)
{
    return int16_t(MessageLength(item.text) + (item.flags & Indented ? 2 : 0));
}

int16_t CursorColumn()
{
    int16_t row, column;
    GetCursor(row, column);
    return column;
}

}  // namespace

// Touches only the border, title, footer and shadow, never the text inside, so PopupDialog can use
// it to recolour a box already on the screen.
void DrawFrame(Dialog& dialog, uint8_t foreground)
{
    const int16_t width = int16_t(dialog.right - dialog.left + 1);
    const uint8_t savedAttr = TextAttr;
    SetColours(foreground, dialog.background);
    SetCursor(dialog.top, dialog.left);
    PutChar(TopLeft);
    PutCharRepeat(DoubleLine, int16_t(width - 2));
    PutChar(TopRight);
    // Centred on the border: width 40 and a title of 9 give (40 - 9) / 2 = 15 cells from the left
    // edge.
    SetCursor(dialog.top, int16_t(dialog.left + (width - MessageLength(dialog.title)) / 2));
    PutString(MessageText(dialog.title));
    SetCursor(int16_t(dialog.top + 1), dialog.left);
    PutChar(TeeLeft);
    PutCharRepeat(Line, int16_t(width - 2));
    PutChar(TeeRight);
    // The shadow starts at the cursor, just past the right edge. It begins one row below the top
    // and, under the box, two columns in.
    PutShadow(2);
    for (int16_t row = int16_t(dialog.top + 2); row <= dialog.bottom; ++row) {
        SetCursor(row, dialog.left);
        PutChar(Side);
        SetCursor(row, dialog.right);
        PutChar(Side);
        PutShadow(2);
    }
    SetCursor(dialog.bottom, dialog.left);
    PutChar(BottomLeft);
    PutCharRepeat(Line, int16_t(width - 2));
    PutChar(BottomRight);
    PutShadow(2);
    // Ends right beside the corner: with right at 60, a footer of 12 takes columns 48 to 59.
    SetCursor(dialog.bottom, int16_t(dialog.right - MessageLength(dialog.footer)));
    PutString(MessageText(dialog.footer));
    SetCursor(int16_t(dialog.bottom + 1), int16_t(dialog.left + 2));
    PutShadow(width);
    TextAttr = savedAttr;
}

// Widths are measured first, then the height, because whether a long field needs its own row
// depends on the final width. Hidden lines count in neither.
void LayoutDialog(Dialog& dialog)
{
    // Measure.
    const int16_t titleWidth = int16_t(Larger(MessageLength(dialog.title), MessageLength(dialog.footer)) + 2);
    // The 5 extra rows are the top border, the divider, a blank row above and below the lines, and
    // the bottom border.
    int16_t labels = 0, fields = 0, lines = 0, height = int16_t(dialog.count + 5);
    for (uint8_t i = 0; i < dialog.count; ++i) {
        const DialogItem& item = dialog.items[i];
        if (item.flags & LineHidden) continue;
        fields = Larger(fields, FieldCells(item));
        if (item.fieldWidth == 0) lines = Larger(lines, TextCells(item));
        else labels = Larger(labels, TextCells(item));
    }
    // The widest field that fits beside the longest label. Capping at room keeps this part of the
    // width at LastColumn - 1 or less.
    const int16_t room = int16_t(LastColumn - labels - 9);
    lines = int16_t(lines + 6);
    dialog.labelWidth = uint8_t(labels);
    // Labels of 10 and a field of 34 give 34 + 10 + 6 + 2 = 52: two sides, two blanks inside each,
    // and two between label and field.
    int16_t width = int16_t((fields < room ? fields : room) + labels + 6 + (fields != 0 ? 2 : 0));
    width = Larger(Larger(lines, titleWidth), width);
    for (uint8_t i = 0; i < dialog.count; ++i) {
        const DialogItem& item = dialog.items[i];
        if (item.flags & LineHidden) {
            --height;
            continue;
        }
        if (item.flags & BlankBefore) ++height;
        // Must stay the same test as in the drawing loop below; otherwise the lines and the bottom
        // border no longer meet.
        if (item.fieldWidth != 0 && FieldCells(item) > room && TextCells(item) + FieldCells(item) + 8 > width) ++height;
    }

    // Place.
    const int16_t top = int16_t((LastRow - height) / 2 + 1);
    const int16_t left = int16_t((LastColumn - width) / 2 + 1);
    const int16_t right = int16_t(left + width - 1);
    dialog.top = uint8_t(top);
    dialog.left = uint8_t(left);
    dialog.bottom = uint8_t(top + height - 1);
    dialog.right = uint8_t(right);
    DrawFrame(dialog, dialog.frameColour);
    // Has to follow DrawFrame, which puts back the attribute it found.
    SetColours(dialog.textColour, dialog.background);
    SetCursor(int16_t(top + 2), int16_t(left + 1));
    PutCharRepeat(' ', int16_t(width - 2));

    // Lines.
    int16_t row = int16_t(top + 3);
    SetCursor(row, int16_t(left + 1));
    for (uint8_t i = 0; i < dialog.count; ++i) {
        DialogItem& item = dialog.items[i];
        if (item.flags & LineHidden) continue;
        if (item.flags & BlankBefore) {
            PutCharRepeat(' ', int16_t(width - 2));
            SetCursor(++row, int16_t(left + 1));
        }
        item.row = uint8_t(row);
        const int16_t text = TextCells(item);
        // A centred line never gets a field column, so a line with a field must not be Centred.
        if (item.flags & Centred) {
            PutCharRepeat(' ', int16_t(width - 2));
            SetCursor(row, int16_t(left + (width - text) / 2));
            PutString(MessageText(item.text));
        } else {
            PutCharRepeat(' ', item.flags & Indented ? 4 : 2);
            PutString(MessageText(item.text));
            if (item.fieldWidth != 0) {
                const int16_t field = FieldCells(item);
                if (field <= room) {
                    // Pads each label to the longest one, so these fields share a column.
                    PutCharRepeat(' ', int16_t(labels - text + 2));
                } else if (text + field + 8 > width) {
                    PutCharRepeat(' ', int16_t(right - CursorColumn()));
                    // The field moves to a row of its own, and the stored row moves with it for
                    // DrawField.
                    item.row = uint8_t(++row);
                    SetCursor(row, int16_t(left + 1));
                    PutCharRepeat(' ', int16_t(right - left - field - 3));
                } else {
                    PutCharRepeat(' ', int16_t(right - field - 2 - CursorColumn()));
                }
                if (item.flags & Bracketed) PutChar('[');
                // Taken after the bracket, so it is the first cell of the field itself.
                item.fieldColumn = uint8_t(CursorColumn());
                if (item.flags & Bracketed) {
                    PutCharRepeat(' ', item.fieldWidth);
                    PutChar(']');
                }
            }
        }
        PutCharRepeat(' ', int16_t(right - CursorColumn()));
        SetCursor(++row, int16_t(left + 1));
    }
    PutCharRepeat(' ', int16_t(width - 2));
}

// A null text just clears the field. The colours set here stay in force afterwards.
void DrawField(Dialog& dialog, uint8_t index, const char* text)
{
    DialogItem& item = dialog.items[index];
    if ((item.flags & LineHidden) || item.fieldWidth == 0) return;
    // The marker cell lies left of the field, or left of its bracket, in the blanks LayoutDialog
    // leaves there.
    SetCursor(item.row, int16_t(item.fieldColumn - (item.flags & Bracketed ? 2 : 1)));
    if (index == 0) {
        SetColours(15, 3);
        PutChar(Marker);
        SetColours(15, 1);
    } else {
        SetColours(14, 3);
        PutChar(' ');
        SetColours(15, 3);
    }
    SetCursor(item.row, item.fieldColumn);
    PutCharRepeat(' ', item.fieldWidth);
    SetCursor(item.row, item.fieldColumn);
    if (text != nullptr) PutString(text);
}

uint16_t ShowScreen(Dialog* dialog, DialogCallback step, uint16_t value)
{
    // Kept before step replaces value; the page must be flipped back into view whatever step
    // returns.
    const bool redraw = value == StepRedrawn;
    if (redraw) {
        FlipWorkPage();
        DrawTitleLine();
        SetColours(1, 1);
        FillRect(2, 0, LastRow - 1, LastColumn, ' ');
        DrawMenuBar();
        DrawStatusLine(MessageText(HighlightedItem().help));
        if (dialog != nullptr) LayoutDialog(*dialog);
    }
    // Runs before the flip, so fields drawn by step appear together with the box.
    if (step != nullptr) value = step(value);
    if (redraw) FlipShownPage();
    return value;
}

// Returns 1 for F10 and 0 for Esc, as reported by step, which may swap one value for another.
// StepAgain calls step again without waiting for a key.
uint8_t RunDialog(Dialog& dialog, DialogCallback step)
{
    uint16_t value = StepRedrawn;
    for (;;) {
        const uint16_t result = ShowScreen(&dialog, step, value);
        if (result == StepAgain) {
            value = StepAgain;
        } else if (result == KeyEsc) {
            return 0;
        } else if (result == KeyF1) {
            PopupHelp(&dialog);
            // The help box has covered part of the screen, so everything is drawn anew.
            value = StepRedrawn;
        } else if (result == KeyF10) {
            return 1;
        } else {
            value = ReadKey();
            // Drops keys typed ahead, so each pass handles one.
            FlushKeys();
        }
    }
}

KeyCode PopupDialog(Dialog& dialog, Dialog* parent)
{
    // Clears the intensity bit: a frame of 15 dims to 7, while 4 stays 4. The parent must have
    // been laid out before.
    if (parent != nullptr) DrawFrame(*parent, uint8_t(parent->frameColour & 7));
    LayoutDialog(dialog);
    return ReadKey();
}

void PopupHelp(Dialog* parent)
{
    PopupDialog(HelpBox, parent);
    FlushKeys();
}

// Writes in place, right-aligned before the percent sign: 7 gives two blanks and a 7. The text
// must contain a percent sign with three cells before it, and the value must not exceed 999.
void SetProgressPercent(char* text, uint16_t value)
{
    char* percent = text;
    while (*percent != '%') ++percent;
    // Wipes the tens and hundreds of a longer earlier number; the units cell is always rewritten.
    percent[-2] = ' ';
    percent[-3] = ' ';
    char* digit = percent - 1;
    // Runs at least once, so 0 still shows a digit.
    do {
        *digit-- = char('0' + value % 10);
        value = uint16_t(value / 10);
    } while (value != 0);
}

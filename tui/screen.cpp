// Screen primitives over the video BIOS (int 10h); no result of a call is examined.
#include "tui/screen.h"

#include "platform/platform.h"

uint8_t TextAttr = 0x07;
uint8_t WorkPage;
uint8_t ShownPage;

namespace {

// Where each page's cursor stands. Only the program moves it (a mode set puts both at the origin),
// so it is kept here rather than read back from the BIOS before every cell.
struct CursorPosition {
    int16_t row, column;
};
CursorPosition Cursors[2];

enum : uint8_t {
    SetMode = 0x00,
    SetCursorShape = 0x01,
    SetCursorPosition = 0x02,
    SelectPage = 0x05,
    ReadCell = 0x08,
    WriteCells = 0x09,
    Teletype = 0x0E,
    Palette = 0x10,
    WriteString = 0x13,
};
enum : uint8_t { ColourText80x25 = 0x03, ToggleIntensity = 0x03, IntensityBackgrounds = 0x00, Bell = 0x07 };
enum : uint8_t { StringMovesCursor = 0x01, Backspace = 0x08, Tab = 0x09, LineFeed = 0x0A, CarriageReturn = 0x0D };
enum : uint16_t { CursorLines13To14 = 0x0D0E, CursorOff = 0x2000 };

// The registers a call leaves unnamed go in as zero.
uint16_t Video(uint8_t function, uint8_t al, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    return CallVideoInterrupt(uint16_t(function << 8 | al), bx, cx, dx);
}

uint16_t HighLow(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }

void SetCursorShapeWord(uint16_t shape) { Video(SetCursorShape, 0, 0, shape); }

void WriteRepeated(uint8_t character, uint16_t count)
{
    Video(WriteCells, character, HighLow(WorkPage, TextAttr), count);
}

// Writes `count` copies of the character from the cursor on, as that many PutChar would: cut at the
// right edge, the cursor left after the last cell. One BIOS write for the whole run.
void PutRun(uint8_t character, int16_t count)
{
    int16_t row, column;
    GetCursor(row, column);
    if (count <= 0 || column > LastColumn) return;
    if (count > LastColumn + 1 - column) count = int16_t(LastColumn + 1 - column);
    WriteRepeated(character, uint16_t(count));
    SetCursor(row, int16_t(column + count));
}

// Characters a BIOS's string write acts on instead of drawing (DOSBox's teletype also expands the tab).
const uint8_t TeletypeControls[] = {Bell, Backspace, Tab, LineFeed, CarriageReturn};

bool IsTeletypeControl(char character)
{
    for (uint8_t control : TeletypeControls) {
        if (uint8_t(character) == control) return true;
    }
    return false;
}

// How many characters from `text` one string write may draw from `column`: none a control, and none
// in the last column, where the teletype would wrap or scroll.
uint16_t DrawableRun(const char* text, int16_t column)
{
    uint16_t length = 0;
    while (text[length] != '\0' && column + length < LastColumn && !IsTeletypeControl(text[length])) ++length;
    return length;
}

}  // namespace

void InitScreen()
{
    Video(SetMode, ColourText80x25);
    Video(Palette, ToggleIntensity, IntensityBackgrounds);
    TextAttr = 0x07;
    WorkPage = 0;
    ShownPage = 0;
    Cursors[0] = Cursors[1] = CursorPosition{0, 0};
}

void SetCursor(int16_t row, int16_t column)
{
    Video(SetCursorPosition, 0, HighLow(WorkPage, 0), 0, HighLow(uint8_t(row), uint8_t(column)));
    // As the BIOS keeps it: a byte each.
    Cursors[WorkPage] = CursorPosition{uint8_t(row), uint8_t(column)};
}

void GetCursor(int16_t& row, int16_t& column)
{
    row = Cursors[WorkPage].row;
    column = Cursors[WorkPage].column;
}

void ShowCursor() { SetCursorShapeWord(CursorLines13To14); }

void HideCursor() { SetCursorShapeWord(CursorOff); }

void FlipWorkPage() { WorkPage ^= 1; }

void FlipShownPage()
{
    ShownPage ^= 1;
    Video(SelectPage, ShownPage);
}

void FillRect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t character)
{
    for (int16_t row = top; row <= bottom; ++row) {
        SetCursor(row, left);
        WriteRepeated(character, uint16_t(right - left + 1));
    }
}

void ClearRect(int16_t top, int16_t left, int16_t bottom, int16_t right) { FillRect(top, left, bottom, right, ' '); }

void ClearToEndOfLine()
{
    int16_t row, column;
    GetCursor(row, column);
    ClearRect(row, column, row, LastColumn);
    SetCursor(row, column);
}

void Beep() { Video(Teletype, Bell); }

void GetColours(uint8_t& foreground, uint8_t& background)
{
    foreground = TextAttr & 0x0F;
    background = uint8_t(TextAttr >> 4);
}

void SetColours(uint8_t foreground, uint8_t background) { TextAttr = uint8_t(background << 4 | foreground); }

uint8_t ReadChar() { return uint8_t(Video(ReadCell, 0, HighLow(WorkPage, 0))); }

void PutChar(uint8_t character) { PutRun(character, 1); }

void PutCharRepeat(uint8_t character, int16_t count) { PutRun(character, count); }

// PutChar for each character, in as few BIOS calls as it can: a text is most of what a redraw writes.
// A run goes in one string write; what it must not draw, one cell at a time. The cursor is set after
// each either way, so it ends as PutChar leaves it whatever the BIOS did with it.
void PutString(const char* text)
{
    int16_t row, column;
    GetCursor(row, column);
    while (*text != '\0' && column <= LastColumn) {
        uint16_t length = DrawableRun(text, column);
        if (length > 0) {
            CallVideoInterruptWithText(HighLow(WriteString, StringMovesCursor), HighLow(WorkPage, TextAttr), length,
                                       HighLow(uint8_t(row), uint8_t(column)), text);
        } else {
            WriteRepeated(uint8_t(*text), 1);
            length = 1;
        }
        text += length;
        column = int16_t(column + length);
        SetCursor(row, column);
    }
}

uint8_t ReplaceCharAt(int16_t row, int16_t column, uint8_t character)
{
    SetCursor(row, column);
    const uint8_t previous = ReadChar();
    PutChar(character);
    return previous;
}

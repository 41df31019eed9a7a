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
    VideoVector = 0x10,
    SetMode = 0x00,
    SetCursorShape = 0x01,
    SetCursorPosition = 0x02,
    SelectPage = 0x05,
    ReadCell = 0x08,
    WriteCells = 0x09,
    Teletype = 0x0E,
    Palette = 0x10,
};
enum : uint8_t { ColourText80x25 = 0x03, ToggleIntensity = 0x03, IntensityBackgrounds = 0x00, Bell = 0x07 };
enum : uint16_t { CursorLines13To14 = 0x0D0E, CursorOff = 0x2000 };

Registers Video(uint8_t function)
{
    Registers regs = {};
    regs.a.h = function;
    return regs;
}

void SetCursorShapeWord(uint16_t shape)
{
    Registers regs = Video(SetCursorShape);
    regs.c.x = shape;
    CallInterrupt(VideoVector, regs);
}

void WriteRepeated(uint8_t character, uint16_t count)
{
    Registers regs = Video(WriteCells);
    regs.a.l = character;
    regs.b.h = WorkPage;
    regs.b.l = TextAttr;
    regs.c.x = count;
    CallInterrupt(VideoVector, regs);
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

}  // namespace

void InitScreen()
{
    Registers mode = Video(SetMode);
    mode.a.l = ColourText80x25;
    CallInterrupt(VideoVector, mode);
    Registers intensity = Video(Palette);
    intensity.a.l = ToggleIntensity;
    intensity.b.l = IntensityBackgrounds;
    CallInterrupt(VideoVector, intensity);
    TextAttr = 0x07;
    WorkPage = 0;
    ShownPage = 0;
    Cursors[0] = Cursors[1] = CursorPosition{0, 0};
}

void SetCursor(int16_t row, int16_t column)
{
    Registers regs = Video(SetCursorPosition);
    regs.b.h = WorkPage;
    regs.d.h = uint8_t(row);
    regs.d.l = uint8_t(column);
    CallInterrupt(VideoVector, regs);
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
    Registers regs = Video(SelectPage);
    regs.a.l = ShownPage;
    CallInterrupt(VideoVector, regs);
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

void Beep()
{
    Registers regs = Video(Teletype);
    regs.a.l = Bell;
    CallInterrupt(VideoVector, regs);
}

void GetColours(uint8_t& foreground, uint8_t& background)
{
    foreground = TextAttr & 0x0F;
    background = uint8_t(TextAttr >> 4);
}

void SetColours(uint8_t foreground, uint8_t background) { TextAttr = uint8_t(background << 4 | foreground); }

uint8_t ReadChar()
{
    Registers regs = Video(ReadCell);
    regs.b.h = WorkPage;
    CallInterrupt(VideoVector, regs);
    return regs.a.l;
}

void PutChar(uint8_t character) { PutRun(character, 1); }

void PutCharRepeat(uint8_t character, int16_t count) { PutRun(character, count); }

// PutChar for each character, with the cursor looked up once: a text is most of what a redraw writes.
void PutString(const char* text)
{
    if (*text == '\0') return;
    int16_t row, column;
    GetCursor(row, column);
    for (; *text != '\0' && column <= LastColumn; ++text) {
        WriteRepeated(uint8_t(*text), 1);
        SetCursor(row, ++column);
    }
}

uint8_t ReplaceCharAt(int16_t row, int16_t column, uint8_t character)
{
    SetCursor(row, column);
    const uint8_t previous = ReadChar();
    PutChar(character);
    return previous;
}

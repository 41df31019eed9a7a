// The title line, the status line and the shadow, drawn through the screen primitives.
#include "tui/layout.h"

#include "base/messages.h"
#include "tui/screen.h"

namespace {

// Draws the top and bottom lines of the screen and the black shadow cells of boxes. Text given to
// SetStatusText lives in one static buffer whose empty first byte means no override, so each
// DrawStatusLine shows it until ClearStatusText.
enum : uint8_t { Divider = 0xB3, ShadowAttr = 0x00 };

char StatusOverride[StatusOverrideSize];

int16_t TextLength(const char* text)
{
    int16_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

}  // namespace

int16_t MessageLength(uint16_t number) { return TextLength(MessageText(number)); }

void DrawTitleLine()
{
    SetCursor(0, 0);
    SetColours(15, 1);
    ClearToEndOfLine();
    SetCursor(0, 1);
    PutString(MessageText(MsgTitle));
    // A 5-character version starts at column 73 and ends at 77, two blanks before the edge.
    SetCursor(0, int16_t(LastColumn - TextLength(UtilityVersion) - 1));
    PutString(UtilityVersion);
}

void DrawStatusLine(const char* text)
{
    const uint8_t savedAttr = TextAttr;
    int16_t row, column;
    GetCursor(row, column);
    SetCursor(LastRow, 0);
    SetColours(0, 7);
    ClearToEndOfLine();
    SetCursor(LastRow, 1);
    PutString(StatusOverride[0] != '\0' ? StatusOverride : text);
    // A 7-character hint puts the divider at column 70 and its text at 72 to 78.
    SetCursor(LastRow, int16_t(LastColumn - MessageLength(MsgHelpKey) - 2));
    PutChar(Divider);
    PutChar(' ');
    PutString(MessageText(MsgHelpKey));
    SetCursor(row, column);
    TextAttr = savedAttr;
}

void SetStatusText(const char* text)
{
    uint8_t i = 0;
    // Stops at 61 characters so that the last byte stays a terminator.
    for (; i < StatusOverrideSize - 1 && text[i] != '\0'; ++i) StatusOverride[i] = text[i];
    for (; i < StatusOverrideSize; ++i) StatusOverride[i] = '\0';
}

void ClearStatusText() { StatusOverride[0] = '\0'; }

void PutShadow(int16_t count)
{
    const uint8_t savedAttr = TextAttr;
    TextAttr = ShadowAttr;
    PutCharRepeat(' ', count);
    TextAttr = savedAttr;
}

// The menu bar and the pull-down, drawn from their records.
#include "tui/menu.h"

#include "base/messages.h"
#include "tui/layout.h"
#include "tui/screen.h"

// Draws the bar and then the open pull-down beneath the title it has just highlighted. Both read
// the record set by UseMenuBar, which must come before any other call here, and the two highlight
// indices, which must name an existing menu and item.
uint16_t CurrentMenu;
uint16_t CurrentItem;

namespace {

enum : uint8_t {
    TopLeft = 0xDA,
    TopRight = 0xBF,
    BottomLeft = 0xC0,
    BottomRight = 0xD9,
    Line = 0xC4,
    Side = 0xB3,
    TeeLeft = 0xC3,
    TeeRight = 0xB4,
};
enum : int16_t { PullDownTop = 2 };

const MenuBar* Bar;

void PutEdge(uint8_t first, int16_t width, uint8_t last)
{
    PutChar(first);
    PutCharRepeat(Line, width);
    PutChar(last);
}

}  // namespace

void UseMenuBar(const MenuBar& bar) { Bar = &bar; }

const MenuBar& ShownMenuBar() { return *Bar; }

const MenuItem& HighlightedItem() { return Bar->menus[CurrentMenu].items[CurrentItem]; }

void DrawMenuBar()
{
    SetCursor(1, 0);
    SetColours(0, 7);
    ClearToEndOfLine();
    SetCursor(1, 2);
    int16_t pullDownColumn = 2;
    for (uint16_t i = 0; i < Bar->count; ++i) {
        if (i == CurrentMenu) {
            int16_t row;
            // Taken before the leading blank, so the box's left edge stands under the highlight's
            // first cell.
            GetCursor(row, pullDownColumn);
            SetColours(7, 0);
        }
        PutChar(' ');
        PutString(MessageText(Bar->menus[i].title));
        PutChar(' ');
        SetColours(0, 7);
    }
    DrawPullDown(pullDownColumn);
}

void DrawPullDown(int16_t column)
{
    const PullDownMenu& menu = Bar->menus[CurrentMenu];
    int16_t widest = 0;
    for (uint16_t j = 0; j < menu.count; ++j) {
        // Hidden items count too, so hiding one does not change the width of the box.
        const int16_t length = MessageLength(menu.items[j].title);
        if (length > widest) widest = length;
    }
    const int16_t inner = int16_t(widest + 2);
    SetColours(0, 7);
    SetCursor(PullDownTop, column);
    PutEdge(TopLeft, inner, TopRight);
    int16_t row = PullDownTop + 1;
    for (uint16_t j = 0; j < menu.count; ++j) {
        const MenuItem& item = menu.items[j];
        SetCursor(row, column);
        // Drawn before the hidden test, so a hidden item still leaves its separator and the row
        // that takes.
        if (item.flags & SeparatorBefore) {
            PutEdge(TeeLeft, inner, TeeRight);
            PutShadow(2);
            SetCursor(++row, column);
        }
        // Takes no row, yet j still counts it: CurrentItem indexes the whole list.
        if (item.flags & ItemHidden) continue;
        PutChar(Side);
        const bool highlighted = j == CurrentItem;
        SetColours(highlighted ? 7 : 0, highlighted ? 0 : 7);
        if (item.flags & ItemDisabled) SetColours(8, highlighted ? 0 : 7);
        PutChar(' ');
        PutString(MessageText(item.title));
        PutCharRepeat(' ', int16_t(widest - MessageLength(item.title)));
        PutChar(' ');
        SetColours(0, 7);
        PutChar(Side);
        PutShadow(2);
        ++row;
    }
    SetCursor(row, column);
    PutEdge(BottomLeft, inner, BottomRight);
    PutShadow(2);
    // Starting two cells in, the lower shadow ends level with the side one: with column 2 and
    // inner 12 the box fills 2 to 15, the side shadow 16 to 17 and this one 4 to 17.
    SetCursor(int16_t(row + 1), int16_t(column + 2));
    PutShadow(int16_t(inner + 2));
}

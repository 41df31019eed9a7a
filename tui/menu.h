// The menu bar on row 1 and the pull-down of the highlighted menu, always open below it.
#pragma once

#include <stdint.h>

enum : uint16_t { SeparatorBefore = 0x01, ItemDisabled = 0x02, ItemHidden = 0x04 };

struct MenuItem {
    uint16_t title;  // message numbers
    uint16_t help;
    void (*handler)();  // none: the item does nothing
    uint16_t flags;
};

struct PullDownMenu {
    uint16_t title;
    const MenuItem* items;
    uint16_t count;
};

struct MenuBar {
    const PullDownMenu* menus;
    uint16_t count;
};

// The highlight; changed only by the key loop, trusted to name an item that is not hidden.
extern uint16_t CurrentMenu;
extern uint16_t CurrentItem;

// The bar every redraw shows; set once by the interactive mode.
void UseMenuBar(const MenuBar& bar);
const MenuBar& ShownMenuBar();
const MenuItem& HighlightedItem();
// Row 1, then the pull-down of CurrentMenu under its title.
void DrawMenuBar();
void DrawPullDown(int16_t column);

// A text page as a terminal draws it: escape sequences for its characters (code page 437 as UTF-8),
// its 16 colours and its cursor.
#pragma once

#include <stdint.h>

#include <string>

#include "sim/screen_dump.h"

// How a terminal is told a colour: the VGA palette itself in 24-bit colour, the nearest colours of
// the 256-colour palette, or the 16 ANSI colours (the bright ones for the upper eight).
enum TerminalColours : uint8_t { Colours24Bit, Colours256, Colours16 };

struct TerminalScreen {
    uint8_t cells[ScreenBytes];  // character then attribute, row by row, as in video memory
    ScreenCursor cursor;
    bool backgroundIntensity;  // false: the attribute's top bit makes the cell blink
};

bool SameScreen(const TerminalScreen& a, const TerminalScreen& b);

// What brings a terminal that shows `before` to `after`: the rows that differ (every row without
// a `before`), the attributes reset, then the cursor placed and shown or left hidden.
std::string RenderScreen(const TerminalScreen& after, const TerminalScreen* before, TerminalColours colours);

// From the environment's TERM and COLORTERM (either may be null).
TerminalColours ColoursOf(const char* term, const char* colorTerm);

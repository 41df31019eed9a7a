// The one dialog engine: static box records laid out from their texts, drawn centred, run with an
// optional step routine, or popped up over the screen.
#pragma once

#include <stdint.h>

#include "tui/keyboard.h"

enum : uint8_t { BlankBefore = 0x01, Bracketed = 0x02, Centred = 0x10, Indented = 0x20, LineHidden = 0x80 };

struct DialogItem {
    uint16_t text;        // message number; the label of a line with a field
    uint8_t row;          // output
    uint8_t fieldColumn;  // output: the field's first inside cell
    uint8_t fieldWidth;   // 0: no field
    uint8_t flags;
};

struct Dialog {
    uint16_t title;
    uint16_t footer;
    DialogItem* items;
    uint8_t count;
    uint8_t textColour;
    uint8_t background;
    uint8_t frameColour;
    uint8_t labelWidth;  // output, as are the edges
    uint8_t top, left, bottom, right;
};

// The step value: 0 right after a full redraw, 1 to be called again at once, else a key.
typedef uint16_t (*DialogCallback)(uint16_t step);

enum : uint16_t { StepRedrawn = 0, StepAgain = 1 };

void DrawFrame(Dialog& dialog, uint8_t foreground);
void LayoutDialog(Dialog& dialog);
// The field of line `index` with its marker, and `text` (may be null) in it.
void DrawField(Dialog& dialog, uint8_t index, const char* text);
// Step 0: the whole screen afresh (title, desktop, menu, status, the dialog), then the step routine,
// then the page flip.
uint16_t ShowScreen(Dialog* dialog, DialogCallback step, uint16_t value);
// 1: left with F10; 0: left with Esc. The step routine's answer decides what comes next: StepAgain
// calls it again at once, Esc, F1 and F10 act, anything else waits for a key and passes it in. A
// routine that must run once the screen is drawn (the update) places a key in the buffer that reads
// back as StepAgain, and so is called again after its redraw.
uint8_t RunDialog(Dialog& dialog, DialogCallback step);
// Drawn over the screen as it is (the parent's frame dimmed); the key that closed it.
KeyCode PopupDialog(Dialog& dialog, Dialog* parent);
// HelpBox over the screen until a key; keys typed while it was up are dropped, so that none of them
// answers what is drawn again beneath it.
void PopupHelp(Dialog* parent);
// The value right-aligned before the text's '%'.
void SetProgressPercent(char* text, uint16_t value);

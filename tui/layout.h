// The fixed layout: title line (row 0), menu bar (row 1), desktop (rows 2-23), status line (row 24);
// the shadow rule of boxes and pull-downs.
#pragma once

#include <stdint.h>

enum : uint8_t { StatusOverrideSize = 62 };

// Length of a catalogue text; message 0 is the empty text.
int16_t MessageLength(uint16_t number);
void DrawTitleLine();
// Row 24 with `text` (or the override) and the F1 hint; cursor and colours as they were.
void DrawStatusLine(const char* text);
// While set, shown on the status line in place of the text a redraw passes.
void SetStatusText(const char* text);
void ClearStatusText();
// `count` black blanks from the cursor on; TextAttr as it was.
void PutShadow(int16_t count);

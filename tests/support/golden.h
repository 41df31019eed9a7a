// Screens kept whole: a dump compared cell by cell and attribute by attribute with a kept file.
#pragma once

#include <string>

#include "tests/support/notebook.h"

// The dump as a kept file holds it: rows, attributes, cursor.
std::string DumpText(const ScreenDump& screen);

// Compares `screen` with tests/modes/golden/NAME.txt. A missing file is written from the screen and
// the comparison fails, so a new kept screen is looked at (scripts/render-screens) before it counts.
void ExpectGolden(const ScreenDump& screen, const std::string& name);

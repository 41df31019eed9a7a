// Checks of the launcher dialog as it opens: window, controls, font, tab order, focus, icons; then OK with nothing checked.
#pragma once

#include <string>

// screenshotPath may be empty: then no picture is taken.
void CheckOpenDialog(const std::wstring& screenshotPath);

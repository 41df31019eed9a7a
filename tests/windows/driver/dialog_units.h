// Dialog units in pixels, converted by a hidden twin of Belvane's dialog made from the same template.
#pragma once

#include <windows.h>

#include <string>

// Wine's MapDialogRect only serves dialogs of the calling process, so the
// conversion is asked of a twin built here from Belvane's own dialog template:
// same font, same base units.
class DialogUnits {
public:
    explicit DialogUnits(const std::wstring& belvanePath);
    ~DialogUnits();
    DialogUnits(const DialogUnits&) = delete;
    DialogUnits& operator=(const DialogUnits&) = delete;

    bool Ready() const { return twin_ != nullptr; }
    // place holds left, top, width and height in dialog units.
    RECT ToPixels(const RECT& place) const;

private:
    HWND twin_ = nullptr;
};

// Button control of our small framework: a window handle with the button questions the launcher asks.
#pragma once

#include "modal_dialog.h"

class Button {
public:
    Button() = default;
    explicit Button(HWND window) : window_(window) {}

    bool IsChecked() const { return SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

private:
    HWND window_ = nullptr;
};

// Data exchange for a button member: the member takes the control's handle.
inline void BindControl(DataExchange& exchange, int id, Button& button) { button = Button(exchange.Control(id)); }

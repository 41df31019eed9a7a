// Modal dialog of our small framework: runs a dialog template, dispatches through a handler table, ends with a result.
#pragma once

#include <windows.h>

#include <cstddef>

class ModalDialog;

// What a handler returns is what the dialog procedure returns: FALSE leaves the
// message to the default dialog processing.
using MessageHandler = INT_PTR (ModalDialog::*)(WPARAM, LPARAM);

// One row of a message map. WM_COMMAND rows also match a control id and a notification code.
struct MessageMapEntry {
    UINT message;
    WORD controlId;
    WORD notifyCode;
    MessageHandler handler;
};

struct MessageMap {
    const MessageMapEntry* entries;
    std::size_t count;
};

// Lets a derived dialog put its own member functions into its table.
template <class Dialog>
constexpr MessageHandler Handler(INT_PTR (Dialog::*handler)(WPARAM, LPARAM))
{
    return static_cast<MessageHandler>(handler);
}

// Ties members of a dialog to its controls once the controls exist.
class DataExchange {
public:
    explicit DataExchange(HWND dialog) : dialog_(dialog) {}
    HWND Control(int id) const { return GetDlgItem(dialog_, id); }

private:
    HWND dialog_;
};

class ModalDialog {
public:
    ModalDialog(UINT templateId, HWND parent);
    virtual ~ModalDialog() = default;
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Shows the dialog and returns the result it was ended with.
    INT_PTR DoModal();
    HWND Handle() const { return window_; }

protected:
    // Binds the members; TRUE lets the system put the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(DataExchange& exchange);
    virtual MessageMap GetMessageMap() const;

    void EndDialog(INT_PTR result);
    INT_PTR OnCancel(WPARAM, LPARAM);
    HWND Item(int id) const { return GetDlgItem(window_, id); }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    HWND parent_;
    HWND window_ = nullptr;
};

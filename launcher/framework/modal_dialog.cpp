// Modal dialog of our small framework: runs a dialog template, dispatches through a handler table, ends with a result.
#include "modal_dialog.h"

#include "application.h"

// Shows a dialog template modally and routes its messages to member functions of the object behind
// it. DoModal hands the object's address to the system, DialogProc stores it in the window on
// WM_INITDIALOG, and later messages find it there and go through Dispatch. Derived classes supply
// their table through GetMessageMap and bind controls in DoDataExchange, which runs once the
// controls exist.
ModalDialog::ModalDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

INT_PTR ModalDialog::DoModal()
{
    return DialogBoxParamW(Application::Current().ResourceModule(), MAKEINTRESOURCEW(templateId_), parent_, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL ModalDialog::OnInitDialog()
{
    DataExchange exchange(window_);
    DoDataExchange(exchange);
    return TRUE;
}

void ModalDialog::DoDataExchange(DataExchange&) {}

MessageMap ModalDialog::GetMessageMap() const { return {nullptr, 0}; }

void ModalDialog::EndDialog(INT_PTR result) { ::EndDialog(window_, result); }

INT_PTR ModalDialog::OnCancel(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return TRUE;
}

INT_PTR CALLBACK ModalDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<ModalDialog*>(lParam);
        // Must come before OnInitDialog, whose calls can send further messages to this window;
        // they need the stored object to reach the table.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window_ = window;
        return dialog->OnInitDialog();
    }
    // Messages before WM_INITDIALOG (WM_SETFONT and the like) find no object yet.
    auto* dialog = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog ? dialog->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR ModalDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first matching row wins. WM_INITDIALOG is handled in DialogProc, so a row for it would
    // not be reached.
    const MessageMap map = GetMessageMap();
    for (std::size_t i = 0; i < map.count; ++i) {
        const MessageMapEntry& entry = map.entries[i];
        if (entry.message != message) continue;
        if (message == WM_COMMAND && (entry.controlId != LOWORD(wParam) || entry.notifyCode != HIWORD(wParam)))
            continue;
        return (this->*entry.handler)(wParam, lParam);
    }
    return FALSE;
}

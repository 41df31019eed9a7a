// Belvane's one dialog: two options, OK and Exit.
#pragma once

#include "framework/button.h"
#include "framework/modal_dialog.h"
#include "tool_start.h"

class LauncherDialog : public ModalDialog {
public:
    LauncherDialog();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    MessageMap GetMessageMap() const override;

private:
    INT_PTR OnPaint(WPARAM, LPARAM);
    INT_PTR OnQueryDragIcon(WPARAM, LPARAM);
    INT_PTR OnOkClicked(WPARAM, LPARAM);

    int AskAboutUsbKey(const wchar_t* question, UINT buttons);
    // The shell gives no sign of its own, so a tool that does not start is named in a box.
    void StartToolOrSay(const Tool& tool);

    static const MessageMapEntry kMessageMap[];

    HICON icon_;
    Button okButton_;
};

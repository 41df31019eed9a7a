// Belvane's one dialog: two options, OK and Exit.
#include "launcher_dialog.h"

#include <iterator>
#include <string>

#include "framework/application.h"
#include "launcher_texts.h"
#include "resource_ids.h"

// WM_SYSCOMMAND has no row: unlisted messages already reach the default procedure.
const MessageMapEntry LauncherDialog::kMessageMap[] = {
    {WM_PAINT, 0, 0, Handler(&LauncherDialog::OnPaint)},
    {WM_QUERYDRAGICON, 0, 0, Handler(&LauncherDialog::OnQueryDragIcon)},
    {WM_COMMAND, IDOK, BN_CLICKED, Handler(&LauncherDialog::OnOkClicked)},
    {WM_COMMAND, IDCANCEL, BN_CLICKED, Handler(&LauncherDialog::OnCancel)},
};

// The icon is loaded from the module handle that Application::Run stores, so the dialog can be
// built only after that, as InitInstance does.
LauncherDialog::LauncherDialog()
    : ModalDialog(IDD_LAUNCHER, nullptr),
      icon_(LoadIconW(Application::Current().ResourceModule(), MAKEINTRESOURCEW(IDI_LAUNCHER)))
{
}

MessageMap LauncherDialog::GetMessageMap() const { return {kMessageMap, std::size(kMessageMap)}; }

void LauncherDialog::DoDataExchange(DataExchange& exchange) { BindControl(exchange, IDOK, okButton_); }

BOOL LauncherDialog::OnInitDialog()
{
    // The base call binds okButton_ through DoDataExchange, so it has to stay when this override
    // changes.
    ModalDialog::OnInitDialog();
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    return TRUE;
}

// Minimised, the dialog shows its icon centred; otherwise it paints as any dialog.
INT_PTR LauncherDialog::OnPaint(WPARAM, LPARAM)
{
    // Returning before BeginPaint leaves the area marked for painting, so the default processing
    // can still draw the dialog.
    if (!IsIconic(Handle())) return FALSE;
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Handle(), &paint);
    SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(Handle(), &client);
    // Adding 1 rounds the halved margin up: 37 units around a 32-unit icon give 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    // Pairs with BeginPaint, which also marks the area as painted; without it WM_PAINT would keep
    // coming.
    EndPaint(Handle(), &paint);
    return TRUE;
}

// For this message Windows takes the dialog procedure's own return value as the icon handle, so it
// passes through Dispatch unchanged.
INT_PTR LauncherDialog::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<INT_PTR>(icon_); }

// With neither option checked nothing is started and the dialog stays open.
INT_PTR LauncherDialog::OnOkClicked(WPARAM, LPARAM)
{
    if (Button(Item(IDC_FLASH_OPTION)).IsChecked()) {
        // Started before the dialog is ended, so a failure message still has its owner window and
        // caption. The dialog ends whether or not the start worked.
        StartToolOrSay(kFlashTool);
        EndDialog(IDCANCEL);
    }
    if (Button(Item(IDC_USB_KEY_OPTION)).IsChecked()) {
        // Ended now, the dialog still owns the questions until this handler returns.
        EndDialog(IDCANCEL);
        // Both questions must be agreed to before the tool starts. As the dialog has already been
        // ended, declining either one closes the launcher instead of returning to the options.
        if (AskAboutUsbKey(kInsertKeyQuestion, MB_OKCANCEL) != IDOK) return TRUE;
        if (AskAboutUsbKey(kFormatWarning, MB_YESNO) != IDYES) return TRUE;
        StartToolOrSay(kUsbKeyTool);
    }
    return TRUE;
}

int LauncherDialog::AskAboutUsbKey(const wchar_t* question, UINT buttons)
{
    return MessageBoxW(Handle(), question, kUsbKeyTitle, buttons);
}

// Failure is reported here and not returned, so callers carry on the same way in both cases. The
// path is kept in a variable so that the message names exactly what was tried.
void LauncherDialog::StartToolOrSay(const Tool& tool)
{
    const std::wstring path = ToolPath(tool);
    if (StartTool(path, tool)) return;
    wchar_t caption[128];
    // The message box borrows the dialog's title; one longer than 127 characters is cut to fit.
    GetWindowTextW(Handle(), caption, static_cast<int>(std::size(caption)));
    MessageBoxW(Handle(), (kCannotStartTool + path).c_str(), caption, MB_OK | MB_ICONERROR);
}

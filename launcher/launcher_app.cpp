// Belvane's application object: starts the platform pieces and shows the launcher dialog once.
#include "launcher_app.h"

#include <commctrl.h>

#include "launcher_dialog.h"

LauncherApp theApp;

BOOL LauncherApp::InitInstance()
{
    InitOle();
    InitCommonControls();
    // The framework's own start-up, ActiveX containment, the registry key and a
    // main-window pointer mean nothing here: the layer runs no message loop, the
    // dialog hosts no ActiveX control and Belvane keeps no settings.
    LauncherDialog dialog;
    dialog.DoModal();
    // The dialog is gone; FALSE ends the application without a message loop.
    return FALSE;
}

// Checks of the launcher dialog as it opens: window, controls, font, tab order, focus, icons; then OK with nothing checked.
#include "layout_checks.h"

#include <windows.h>

#include <cstdio>

#include "check.h"
#include "dialog_units.h"
#include "expected_dialog.h"
#include "launcher_run.h"
#include "screenshot.h"

namespace {

// Base units that Windows derives from a dialog font: average character width and line height.
SIZE BaseUnitsOfTemplateFont()
{
    const HDC screen = GetDC(nullptr);
    // A negative height asks for character height without internal leading: 9 points at 96 dpi
    // give 9 * 96 / 72 = 12, passed as -12.
    const HFONT font = CreateFontW(-MulDiv(kFontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, kFontWeight,
                                   FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, FF_DONTCARE, kFontName);
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(screen, &metrics);
    SIZE alphabet;
    const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(screen, letters, 52, &alphabet);
    // The old font goes back first, since a font still selected into a device context must not be
    // deleted.
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    // Averages over 52 letters with rounding: a width of 364 gives 364 / 26 = 14, then (14 + 1) /
    // 2 = 7.
    return {(alphabet.cx / 26 + 1) / 2, metrics.tmHeight};
}

std::string RectText(const RECT& r)
{
    // Four values of at most 11 characters, 7 punctuation marks and the terminator need 52, so 64
    // is enough.
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

bool CheckRect(const RECT& actual, const RECT& expected, const std::string& what)
{
    return Check(EqualRect(&actual, &expected),
                 what + ": got " + RectText(actual) + ", expected " + RectText(expected));
}

void CheckWindow(HWND dialog, const DialogUnits& units)
{
    CheckEqual(TextOf(dialog), kCaption, "caption");
    // The system adds WS_CLIPSIBLINGS to captioned top-level windows and DS_3DLOOK to every dialog.
    CheckBits(GetWindowLongW(dialog, GWL_STYLE) & ~(WS_CLIPSIBLINGS | DS_3DLOOK), kDialogStyle, "dialog style");
    // Only this bit is tested, because the system adds extended styles of its own to a dialog
    // window.
    Check(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, "dialog has a taskbar button (WS_EX_APPWINDOW)");
    Check(GetWindow(dialog, GW_OWNER) == nullptr, "dialog has no owner");

    RECT client;
    GetClientRect(dialog, &client);
    CheckRect(client, units.ToPixels({0, 0, kDialogSize.cx, kDialogSize.cy}), "dialog client area");
    // The same size computed from the template font proves the dialog measures with that font.
    const SIZE base = BaseUnitsOfTemplateFont();
    // One horizontal base unit is 4 dialog units and one vertical base unit is 8. With a base
    // width of 7, 371 units become 371 * 7 / 4 = 649.25, rounded to 649.
    const RECT fromFont{0, 0, MulDiv(kDialogSize.cx, base.cx, 4), MulDiv(kDialogSize.cy, base.cy, 8)};
    CheckRect(client, fromFont, "dialog client area from the 9-point template font");
}

void CheckControl(HWND dialog, const DialogUnits& units, HWND control, const ExpectedControl& expected,
                  std::size_t index)
{
    const std::string name = "control " + std::to_string(index + 1);
    // Narrowing to int makes an id of -1 compare equal whether or not the 64-bit value is
    // sign-extended.
    CheckEqual(static_cast<int>(GetWindowLongPtrW(control, GWLP_ID)), expected.id, name + " id");
    CheckEqual(ClassNameOf(control), ClassOf(expected.kind), name + " class");
    DWORD style = GetWindowLongW(control, GWL_STYLE);
    // The dialog manager marks the focused push button as default while it has the focus.
    if (expected.kind == ControlKind::PushButton && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        style = (style & ~BS_TYPEMASK) | BS_PUSHBUTTON;
    CheckBits(style, FullStyle(expected), name + " style");
    // WS_EX_NOPARENTNOTIFY is masked out because the dialog manager adds it to the controls it
    // creates.
    CheckBits(GetWindowLongW(control, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, expected.exStyles,
              name + " extended style");

    RECT place;
    GetWindowRect(control, &place);
    // Turns both corners from screen into client coordinates, the system that ToPixels answers in.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
    RECT wanted = units.ToPixels(expected.place);
    if (expected.text) {
        CheckEqual(TextOf(control), expected.text, name + " text");
    } else {
        Check(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0, name + " shows a bitmap");
        // A bitmap static takes the size of its picture.
        wanted.right = wanted.left + kBitmapSize.cx;
        wanted.bottom = wanted.top + kBitmapSize.cy;
    }
    CheckRect(place, wanted, name + " place in pixels");
}

void CheckControls(HWND dialog, const DialogUnits& units)
{
    // Child windows come in the order the template created them, which lets position pick the row.
    // Surplus children are not compared but still counted, so both a missing and an extra control
    // fail the final check on the number.
    std::size_t index = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index)
        if (index < kControls.size()) CheckControl(dialog, units, child, kControls[index], index);
    CheckEqual(index, kControls.size(), "number of controls");
}

void CheckKeyboardStart(HWND dialog)
{
    const HWND exitButton = GetDlgItem(dialog, kExitId), okButton = GetDlgItem(dialog, kOkId);
    // Exit is the first control in the template with WS_TABSTOP, and that is where the dialog
    // manager puts the focus.
    Check(FocusOf(dialog) == exitButton, "focus starts on Exit");
    Check(GetNextDlgTabItem(dialog, exitButton, FALSE) == okButton, "Tab goes from Exit to OK");
    // The search wraps around at the end. The two options have no WS_TABSTOP in kControls, so Tab
    // passes over them.
    Check(GetNextDlgTabItem(dialog, okButton, FALSE) == exitButton, "Tab goes from OK back to Exit");
    for (int option : {kFlashOptionId, kUsbKeyOptionId})
        CheckEqual(SendMessageW(GetDlgItem(dialog, option), BM_GETCHECK, 0, 0), BST_UNCHECKED,
                   "option " + std::to_string(option) + " unchecked at start");
}

// Wine cannot pass WM_GETICON or WM_QUERYDRAGICON to another process, but it paints
// the small icon into the caption it draws, so the icon is looked for on screen.
void CheckCaptionIcon(HWND dialog)
{
    RECT window;
    GetWindowRect(dialog, &window);
    const int frame = GetSystemMetrics(SM_CXDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    // Covers the left end of the caption, with some room to spare: a frame of 3 and a caption of
    // 19 give an area 25 wide and 22 high.
    const RECT iconArea{window.left, window.top, window.left + frame * 2 + caption, window.top + frame + caption};
    const auto pixels = CaptureScreen(iconArea);
    if (!Check(pixels.has_value(), "caption can be captured")) return;
    int arrowGreen = 0;
    for (std::size_t i = 0; i < pixels->rgb.size(); i += 3) {
        const int r = pixels->rgb[i], g = pixels->rgb[i + 1], b = pixels->rgb[i + 2];
        // Adds 1 when green is at least 120 and leads red and blue by 60 or more: (40,160,60)
        // counts, while the pale (200,220,200) does not.
        arrowGreen += g >= 120 && g >= r + 60 && g >= b + 60;
    }
    // The 16 x 16 icon's arrow covers some forty pixels; captions hold no green of their own.
    Check(arrowGreen >= 10,
          "caption shows the launcher icon (" + std::to_string(arrowGreen) + " pixels of its green arrow)");
}

void CheckOkWithNothingChecked(LauncherRun& run, HWND dialog)
{
    BeginCase("OK with nothing checked");
    // This click opens no box, so it can be waited for; once it returns, the handler has finished
    // and the checks below see its final effect.
    Check(ClickAndWait(GetDlgItem(dialog, kOkId)), "OK click handled");
    Check(run.IsRunning() && IsWindowVisible(dialog), "dialog stays open");
    CheckEqual(run.VisibleWindows(), std::wstring(L"[") + kCaption + L"]", "no other window shows");
    CheckEqual(run.ProgramsStarted(), 0, "programs started");

    // Posted rather than sent, as this click ends the process; WaitForExit then does the waiting.
    Click(GetDlgItem(dialog, kExitId));
    const auto exitCode = run.WaitForExit();
    Check(exitCode.has_value(), "Exit then ends Belvane");
    // The count covers ended processes too, so a tool started briefly on the way out would also
    // show here.
    CheckEqual(run.ProgramsStarted(), 0, "programs started after Exit");
}

}  // namespace

void CheckOpenDialog(const std::wstring& screenshotPath)
{
    BeginCase("dialog as it opens");
    // The programs are copied into the first folder only; the second stays empty and serves as the
    // current directory.
    const std::wstring folder = NewFolder(L"open"), working = NewFolder(L"open-working");
    CopyPrograms(folder, {L"Belvane.exe", L"norvel.exe", L"tesska.exe"});
    LauncherRun run(folder, working);
    // Each early return leaves out checks that would have nothing to work on; the destructor of
    // run still ends the job.
    if (!Check(run.Started(), "Belvane.exe starts")) return;
    const HWND dialog = run.WaitForDialog();
    if (!Check(dialog != nullptr, "dialog appears with its caption")) return;
    const DialogUnits units(folder + L"\\Belvane.exe");
    // Without the twin there is no pixel size to compare with, so only the checks that need units
    // are skipped.
    if (Check(units.Ready(), "a twin of the dialog converts dialog units")) {
        CheckWindow(dialog, units);
        CheckControls(dialog, units);
    }
    CheckKeyboardStart(dialog);
    CheckCaptionIcon(dialog);
    if (!screenshotPath.empty()) {
        // The outcome is printed but not recorded as a check, so a missing screenshot does not
        // fail the driver. It is taken now because the next step closes the dialog.
        const bool saved = SaveScreenshot(dialog, screenshotPath);
        std::printf("screenshot: %s\n", saved ? Narrow(screenshotPath).c_str() : "could not be taken");
    }
    // Has to come last, since it ends Belvane and the dialog handle is of no use afterwards.
    CheckOkWithNothingChecked(run, dialog);
}

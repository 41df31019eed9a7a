// What Belvane's dialog and its companions must look like, as tables the checks walk through.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline constexpr wchar_t kCaption[] = L"QX Notebook System BIOS Update";
inline constexpr int kDialogId = 102;
inline constexpr int kIconGroupId = 128;
inline constexpr int kBitmapId = 131;
inline constexpr SIZE kBitmapSize = {62, 40};  // pixels, 24 bits each
// CheckWindow masks WS_CLIPSIBLINGS and DS_3DLOOK out of the live style before comparing, so
// neither bit may be part of this value.
inline constexpr DWORD kDialogStyle = 0x90C800C0;
inline constexpr DWORD kDialogExStyle = WS_EX_APPWINDOW;
// In dialog units, and for the client area: the caption and frame come on top.
inline constexpr SIZE kDialogSize = {371, 132};
inline constexpr wchar_t kFontName[] = L"Futura Md";
inline constexpr int kFontPoints = 9;
inline constexpr int kFontWeight = FW_NORMAL;

inline constexpr int kExitId = IDCANCEL;
inline constexpr int kOkId = IDOK;
inline constexpr int kFlashOptionId = 1002;
inline constexpr int kUsbKeyOptionId = 1003;
inline constexpr int kBannerId = 1001;

enum class ControlKind { PushButton, LeftText, AutoRadio, StaticBitmap };

// Rows are matched by position, not by id, which is why several texts can share the id -1.
struct ExpectedControl {
    int id;
    ControlKind kind;
    const wchar_t* text;  // nullptr for the bitmap, which shows resource kBitmapId
    RECT place;           // left, top, width, height in dialog units
    DWORD styles;         // beyond WS_CHILD, WS_VISIBLE and the kind's own style
    DWORD exStyles;
};

// In template order, which is also the tab order.
inline const std::vector<ExpectedControl> kControls = {
    {kExitId, ControlKind::PushButton, L"Exit", {308, 95, 44, 14}, WS_TABSTOP, WS_EX_CLIENTEDGE},
    {-1,
     ControlKind::LeftText,
     L"    There are several options available when updating System BIOS. Please select the "
     L"appropriate option and click OK.",
     {7, 41, 353, 8},
     WS_GROUP,
     0},
    {-1, ControlKind::LeftText, L"Welcome to QX Notebook System BIOS Update", {7, 18, 353, 8}, WS_GROUP, 0},
    {-1,
     ControlKind::LeftText,
     L"This utility is designed to update System BIOS on Notebook PCs.",
     {14, 31, 232, 8},
     WS_GROUP,
     0},
    {kOkId, ControlKind::PushButton, L"OK", {15, 95, 34, 14}, WS_GROUP | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {kFlashOptionId, ControlKind::AutoRadio, L"Initiate BIOS update on this system", {14, 54, 303, 10}, 0, 0},
    {kUsbKeyOptionId, ControlKind::AutoRadio, L"Create a bootable USB Disk on Key", {14, 67, 302, 10}, 0, 0},
    {kBannerId, ControlKind::StaticBitmap, nullptr, {312, 7, 35, 20}, 0, WS_EX_TRANSPARENT},
};

inline const wchar_t* ClassOf(ControlKind kind)
{
    // Radio buttons are windows of the Button class too; only the type bits from KindStyle tell
    // them from push buttons.
    return kind == ControlKind::PushButton || kind == ControlKind::AutoRadio ? L"Button" : L"Static";
}

inline DWORD KindStyle(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton: return BS_PUSHBUTTON;
    case ControlKind::LeftText: return SS_LEFT;
    case ControlKind::AutoRadio: return BS_AUTORADIOBUTTON;
    case ControlKind::StaticBitmap: return SS_BITMAP;
    }
    return 0;
}

inline DWORD FullStyle(const ExpectedControl& control)
{
    // For OK this gives 0x40000000 | 0x10000000 | 0x00020000 | 0x00010000 = 0x50030000, as
    // BS_PUSHBUTTON is 0; a radio button without extra styles gives 0x50000009.
    return WS_CHILD | WS_VISIBLE | KindStyle(control.kind) | control.styles;
}

// The programs Belvane starts, and what each must receive.
struct ExpectedTool {
    const wchar_t* fileName;
    const wchar_t* recordName;  // what its stand-in writes beside itself
    std::vector<std::wstring> arguments;
};

// An empty list means that the program is expected to receive no arguments at all, not that they
// go unchecked.
inline const ExpectedTool kNorvel = {L"norvel.exe", L"norvel.cmdline", {}};
inline const ExpectedTool kTesska = {L"tesska.exe", L"tesska.cmdline", {L"quorin"}};
inline const std::vector<const ExpectedTool*> kTools = {&kNorvel, &kTesska};

inline constexpr wchar_t kUsbKeyTitle[] = L"Bootable USB Key";
inline constexpr wchar_t kInsertKeyText[] = L"Please insert the USB key to be formatted:";
inline constexpr wchar_t kFormatWarningText[] =
    L"WARNING! All data on the drive will be lost. Do you really REALLY want to proceed with this FORMAT?";

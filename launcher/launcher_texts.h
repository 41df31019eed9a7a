// Texts that Belvane shows outside its dialog template.
#pragma once

inline constexpr wchar_t kUsbKeyTitle[] = L"Bootable USB Key";
inline constexpr wchar_t kInsertKeyQuestion[] = L"Please insert the USB key to be formatted:";
inline constexpr wchar_t kFormatWarning[] =
    L"WARNING! All data on the drive will be lost. Do you really REALLY want to proceed with this FORMAT?";
// Followed by the full path of the program that did not start.
inline constexpr wchar_t kCannotStartTool[] = L"This program could not be started:\n\n";

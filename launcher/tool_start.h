// Starting the companion tools from Belvane's own folder.
#pragma once

#include <string>

struct Tool {
    const wchar_t* fileName;
    const wchar_t* parameters;  // nullptr for none
};

inline constexpr Tool kFlashTool = {L"norvel.exe", nullptr};
inline constexpr Tool kUsbKeyTool = {L"tesska.exe", L"quorin"};

// The tool's file in the folder that holds Belvane.exe: neither the current
// directory nor the search path may substitute another program.
std::wstring ToolPath(const Tool& tool);

// Starts the tool through the shell's "open" verb without waiting for it;
// false when the shell could not start it.
bool StartTool(const std::wstring& path, const Tool& tool);

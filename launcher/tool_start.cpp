// Starting the companion tools from Belvane's own folder.
#include "tool_start.h"

// shellapi.h needs windows.h before it.
#include <windows.h>

#include <shellapi.h>

std::wstring ToolPath(const Tool& tool)
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    path.erase(path.find_last_of(L'\\') + 1);
    return path + tool.fileName;
}

bool StartTool(const std::wstring& path, const Tool& tool)
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", path.c_str(), tool.parameters, nullptr, SW_SHOW);
    // Values up to 32 are the shell's error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

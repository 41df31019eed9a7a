// Pixels as the X server shows them, and a window's picture saved as PNG.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScreenPixels {
    int width, height;
    std::vector<std::uint8_t> rgb;  // row by row from the top
};

std::optional<ScreenPixels> CaptureScreen(const RECT& area);

bool SaveScreenshot(HWND window, const std::wstring& path);

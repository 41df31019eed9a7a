// Pixels as the X server shows them, and a window's picture saved as PNG.
#include "screenshot.h"

#include "png_file.h"

// Copied from the screen, not asked of the window, so the picture is what is on display.
std::optional<ScreenPixels> CaptureScreen(const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
    const int rows = GetDIBits(memory, bitmap, 0, height, bgrx.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied || rows != height) return std::nullopt;

    ScreenPixels pixels{width, height, {}};
    pixels.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < bgrx.size(); i += 4)
        pixels.rgb.insert(pixels.rgb.end(), {bgrx[i + 2], bgrx[i + 1], bgrx[i]});
    return pixels;
}

bool SaveScreenshot(HWND window, const std::wstring& path)
{
    RECT area;
    GetWindowRect(window, &area);
    const auto pixels = CaptureScreen(area);
    return pixels && WritePng(path, pixels->width, pixels->height, pixels->rgb);
}

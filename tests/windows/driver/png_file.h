// Writing 24-bit pictures as PNG files, uncompressed, with no library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height pixels, three bytes each, row by row from the top.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<std::uint8_t>& rgb);

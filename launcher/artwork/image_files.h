// Writing rasters as a Windows icon file and a 24-bit bitmap file.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

struct IconImage {
    Raster raster;
    int bitsPerPixel;  // 4: the 16 standard colours; 8: a palette of the raster's own colours
};

bool WriteIconFile(const std::string& path, const std::vector<IconImage>& images);

// Bottom-up 24 bits per pixel; transparency is ignored.
bool WriteBitmapFile(const std::string& path, const Raster& raster);

// A file's first bytes staged in NewImageArea, through TransferBuffer.
#pragma once

#include <stdint.h>

// Reads 64 KB pieces (items of up to 32 KB each) until `length` is covered; the last piece may be
// shorter. False when the file ends first or a read fails.
bool StageFileInNewImageArea(int16_t file, uint32_t length);

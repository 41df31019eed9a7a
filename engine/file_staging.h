// A file's first bytes staged in NewImageArea, through TransferBuffer.
#pragma once

#include <stdint.h>

// Reads whole 64 KB pieces (two items of 32 KB each) until `length` is covered. False when a
// piece is short or the read fails.
bool StageFileInNewImageArea(int16_t file, uint32_t length);

// The small notebook of the image target and the image files that suit it: its running BIOS and
// the target's seeds.
#pragma once

#include <stdint.h>

#include <string>

#include "tools/image_file/image_builder.h"

enum : uint32_t {
    NotebookFlashSize = 0x10000,   // one 64 KB piece, the least the program loads: each run stays fast
    NotebookHeaderOffset = 0x100,  // near the start, so that short files reach the family check
    NotebookLogoStart = 0xC000,    // below the trailer, which the logo area would otherwise bring from the flash
    NotebookLogoSize = 0x2000,
};
// A board with an upgrade path and the threshold rule, so the file's version takes part in both.
constexpr uint16_t NotebookBoard = 0x0431;
constexpr char NotebookFamily[] = "68ABC";
constexpr char NotebookImageFile[] = "68ABC.BIN";
// Its signing-key bit is set: an image without the matching bit is questioned.
constexpr uint8_t RunningTrailer = 0x01;
constexpr uint8_t MatchingTrailer = 0x02;

// An image of this notebook, with the same layout as the running BIOS.
ImageSpec NotebookImage(const std::string& version, uint32_t seed);
ImageSpec RunningBios();

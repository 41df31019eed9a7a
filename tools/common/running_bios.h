// The running BIOS a tool is given: the notebook's flash, read whole and held to the profile's size.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct RunningBios {
    std::string path;            // "" when none is read: the flash is erased
    std::vector<uint8_t> bytes;  // flash_size bytes, or none
};

// --flash=FILE (`option`), else the profile's flash_file when it exists (a missing one is an erased
// flash). "" when read or erased, else why not, naming the file and, for a wrong size, both sizes.
std::string ReadRunningBios(const std::string& option, const std::string& profileFlashFile, uint32_t flashSize,
                            const std::string& profilePath, RunningBios& bios);

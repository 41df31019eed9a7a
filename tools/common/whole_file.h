// Output files of the companion programs: written whole or not at all.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// 0, or the errno of the failure; a partly written file is removed.
int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Output files of the companion programs: written whole or not at all.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// 0, or the errno of the failure; a partly written file is removed.
int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The bytes of a regular file of at most `limit` bytes, judged by its length before it is read.
// "" when read, else why not: "is a folder", "is not a regular file", "holds N bytes, more than
// LIMIT", "cannot be read".
std::string ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes);

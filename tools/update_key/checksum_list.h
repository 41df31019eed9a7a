// QUORIN.CRC: the size and CRC-32 of each file the key carries, in cksum's own output form.
#pragma once

#include <string>
#include <vector>

#include "tools/update_key/fat_image.h"

// "<crc> <size> <NAME>\r\n" for each file, in the order given; `cksum NAMES` prints the same lines
// with LF endings.
std::string ChecksumList(const std::vector<KeyFile>& files);

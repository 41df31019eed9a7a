// A file in the root folder of an update key's disk image, as quorin-make-key writes it (a partition
// table and one FAT12 or FAT16 partition) or as a FAT volume without a partition table. Every field
// of the image is outside input: each is checked before it is followed.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// Whether `disk` starts as a disk image does: the boot signature of its first sector.
bool LooksLikeDiskImage(std::string_view disk);

// The bytes of `name` (an 8.3 name in upper case) in the image's root folder; "" when read, else why
// not.
std::string ReadKeyFile(std::string_view disk, const std::string& name, std::vector<uint8_t>& bytes);

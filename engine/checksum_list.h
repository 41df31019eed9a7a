// QUORIN.CRC: the list an update key carries of its files with their sizes and CRC-32s, one line each
// in cksum's form ("<crc> <size> <NAME>"). A file staged from such a key must match its line before a
// byte of it is written: a damaged copy passes every header check.
#pragma once

#include <stdint.h>

extern const char ChecksumListName[];  // "QUORIN.CRC"

enum ChecksumVerdict : uint8_t {
    ChecksumNoList,   // no QUORIN.CRC in the current directory: nothing to check
    ChecksumMatches,  // the staged bytes are the file the list names
    ChecksumDamaged,  // no line for the file, or its size or CRC differs
};

// The `length` bytes staged at `area` from the file `name`, against the file's line in QUORIN.CRC.
ChecksumVerdict CheckStagedFile(const char* name, uint32_t area, uint32_t length);

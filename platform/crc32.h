// CRC-32 as POSIX cksum computes it, so a key's checksum list can be checked by cksum on any Unix.
#pragma once

#include <stdint.h>

// The running value before the first byte.
enum : uint32_t { Crc32Start = 0 };
enum : uint32_t { Crc32Polynomial = 0x04C11DB7 };

// Feeds `length` bytes (at most 65536, one segment) into `crc`; call it again for the next piece.
uint32_t Crc32Update(uint32_t crc, const void* data, uint32_t length);

// cksum's figure: the total length's bytes fed after the data (low byte first, no leading zeros),
// then the value complemented.
uint32_t Crc32Finish(uint32_t crc, uint32_t totalLength);

// CRC-32 as POSIX cksum computes it, so a key's checksum list can be checked by cksum on any Unix.
#pragma once

#include <stdint.h>

// The running value before the first byte.
enum : uint32_t { Crc32Start = 0 };
enum : uint32_t { Crc32Polynomial = 0x04C11DB7 };

// The byte table's entry for `index`, bit by bit: what a byte at the top of the value adds as it
// passes. The tables are made from it; a program that keeps no table steps a few bytes with it.
constexpr uint32_t Crc32ByteEntry(uint8_t index)
{
    uint32_t value = uint32_t(index) << 24;
    for (int bit = 0; bit < 8; ++bit) value = value & 0x80000000u ? (value << 1) ^ Crc32Polynomial : value << 1;
    return value;
}

// Feeds `length` bytes (at most 65536, one segment) into `crc`; call it again for the next piece.
uint32_t Crc32Update(uint32_t crc, const void* data, uint32_t length);

// cksum's figure: the total length's bytes fed after the data (low byte first, no leading zeros),
// then the value complemented.
uint32_t Crc32Finish(uint32_t crc, uint32_t totalLength);

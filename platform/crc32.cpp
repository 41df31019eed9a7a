// CRC-32 of cksum: polynomial 04C11DB7h, most significant bit first, one 1 KB table.
#include "platform/crc32.h"

namespace {

struct Crc32Table {
    uint32_t entries[256];
};

constexpr Crc32Table MakeTable()
{
    Crc32Table table = {};
    for (uint32_t index = 0; index < 256; ++index) table.entries[index] = Crc32ByteEntry(uint8_t(index));
    return table;
}

constexpr Crc32Table Table = MakeTable();

// One byte's worth: what leaves at the top comes back through the table. Inlined even at -Os, where a
// call per byte would cost more than the step.
[[gnu::always_inline]] inline uint32_t Shift(uint32_t crc) { return (crc << 8) ^ Table.entries[crc >> 24]; }

inline uint32_t Step(uint32_t crc, uint8_t byte) { return Shift(crc ^ uint32_t(byte) << 24); }

}  // namespace

// Four bytes a turn, the first at the top: the 16-bit build spends about 7 instructions a byte
// this way against 10 a byte at a time.
uint32_t Crc32Update(uint32_t crc, const void* data, uint32_t length)
{
    const uint8_t* byte = static_cast<const uint8_t*>(data);
    for (; length >= 4; length -= 4, byte += 4) {
        crc ^= uint32_t(byte[0]) << 24 | uint32_t(byte[1]) << 16 | uint32_t(byte[2]) << 8 | byte[3];
        crc = Shift(Shift(Shift(Shift(crc))));
    }
    for (; length != 0; --length, ++byte) crc = Step(crc, *byte);
    return crc;
}

// Without the table: the length is a few bytes, and a program that feeds its data elsewhere (the DOS
// binding's own slices) then carries no table at all.
uint32_t Crc32Finish(uint32_t crc, uint32_t totalLength)
{
    for (; totalLength != 0; totalLength >>= 8) crc = crc << 8 ^ Crc32ByteEntry(uint8_t(crc >> 24 ^ totalLength));
    return ~crc;
}

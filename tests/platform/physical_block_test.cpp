// Whole ranges of physical memory in one call: the counts that are not whole dwords, compare
// results on the first and the last byte, sums with carries dropped.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "tests/support/notebook.h"

namespace {

// Checks copy, compare, dword sum and fill on physical memory, using two areas 3 MB apart so that
// source and destination never overlap. Put and Get carry bytes between vectors and physical
// memory; a test lays down a pattern, runs one operation and checks the bytes or the result. Each
// test installs a notebook before its first Put.
const uint32_t Source = 0x01600000, Destination = 0x01900000;

void Put(uint32_t address, const std::vector<uint8_t>& bytes)
{
    // The count travels in 16 bits, so a vector must stay below 65536 bytes; one of exactly that
    // size would be cut to a count of 0.
    WriteProgramToPhysical(address, bytes.data(), uint16_t(bytes.size()));
}

std::vector<uint8_t> Get(uint32_t address, uint16_t count)
{
    std::vector<uint8_t> bytes(count);
    ReadPhysicalToProgram(bytes.data(), address, count);
    return bytes;
}

std::vector<uint8_t> Pattern(uint16_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    // Since 7 and 256 share no factor, a value returns only after 256 bytes, and a copy shifted by
    // a few bytes shows.
    for (uint16_t i = 0; i < count; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

TEST(CopyPhysical, MovesExactlyTheCountWhateverItsRemainder)
{
    InstallTestNotebook({});
    // Counts 0, 1 and 3 hold no whole dword, 4 and 4096 leave no remainder, 5 and 4099 leave 1 and
    // 3 bytes.
    for (uint16_t count : {0, 1, 3, 4, 5, 4096, 4099}) {
        // The four extra bytes of 0xEE would be overwritten if the copy rounded its count up to
        // whole dwords.
        Put(Destination, std::vector<uint8_t>(count + 4, 0xEE));
        Put(Source, Pattern(count, uint8_t(count)));
        CopyPhysical(Destination, Source, count);
        std::vector<uint8_t> expected = Pattern(count, uint8_t(count));
        expected.insert(expected.end(), 4, 0xEE);
        EXPECT_EQ(Get(Destination, uint16_t(count + 4)), expected) << count;
    }
}

TEST(SamePhysical, SeesADifferenceInTheFirstOrTheLastByte)
{
    InstallTestNotebook({});
    const std::vector<uint8_t> bytes = Pattern(4099, 3);
    // Of 4099 bytes, 4096 are whole dwords and 3 remain: offset 0 is the first byte, 4095 ends the
    // last dword, 4098 ends the remainder.
    for (uint32_t differing : {0u, 4095u, 4098u}) {
        Put(Source, bytes);
        Put(Destination, bytes);
        EXPECT_TRUE(SamePhysical(Source, Destination, 4099));
        std::vector<uint8_t> changed = bytes;
        changed[differing] ^= 0x01;
        Put(Destination, changed);
        EXPECT_FALSE(SamePhysical(Source, Destination, 4099)) << differing;
        // With offset 0 this compares no bytes at all, which must count as the same.
        EXPECT_TRUE(SamePhysical(Source, Destination, differing)) << "the bytes before it agree";
    }
}

TEST(SumPhysicalDwords, AddsLittleEndianDwordsDroppingCarries)
{
    InstallTestNotebook({});
    Put(Source, {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30, 0x40});
    // 1 + 0xFFFFFFFF wraps to 0, so the third dword alone is left: bytes 10 20 30 40 read as
    // 0x40302010.
    EXPECT_EQ(SumPhysicalDwords(Source, 12), 0x40302010u);
    EXPECT_EQ(SumPhysicalDwords(Source, 0), 0u);
}

TEST(FillPhysical, WritesTheValueOverTheCountOnly)
{
    InstallTestNotebook({});
    Put(Destination, std::vector<uint8_t>(8, 0x00));
    FillPhysical(Destination + 1, 0xA5, 5);
    EXPECT_EQ(Get(Destination, 8), (std::vector<uint8_t>{0x00, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0x00, 0x00}));
}

}  // namespace

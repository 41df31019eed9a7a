// The key's checksum against cksum itself: known figures, generated data through the real binary,
// and the same figure however the data is cut into pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/crc32.h"
#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"

namespace {

uint32_t Cksum(const std::vector<uint8_t>& bytes)
{
    return Crc32Finish(Crc32Update(Crc32Start, bytes.data(), uint32_t(bytes.size())), uint32_t(bytes.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Not a pattern with a short period, so a table entry or a byte order mixed up shows.
std::vector<uint8_t> Generated(size_t length, uint32_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = uint8_t(seed >> 16);
    }
    return bytes;
}

TEST(Crc32, KnownFiguresOfCksum)
{
    struct Case {
        std::string text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 4294967295u}, {"abc", 1219131554u}, {"a", 1220704766u}, {"123456789", 930766865u}, {"\n", 3515105045u},
    };
    for (const Case& c : cases) EXPECT_EQ(Cksum(Bytes(c.text)), c.crc) << '"' << c.text << '"';
}

// Lengths around the four-byte turns and past one and two length bytes.
TEST(Crc32, MatchesTheCksumProgramOnGeneratedData)
{
    const std::string folder = FreshTestFolder();
    const size_t lengths[] = {1, 2, 3, 4, 5, 7, 255, 256, 257, 65536, 65537, 300001};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> bytes = Generated(length, uint32_t(length));
        const std::string path = WriteFile(folder, "data.bin", bytes);
        const ToolRun run = RunTool("cksum", {path});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, std::to_string(Cksum(bytes)) + " " + std::to_string(length) + " " + path + "\n");
    }
}

// The program feeds its buffer a segment at a time; any cut gives the one figure.
TEST(Crc32, PiecesGiveTheFigureOfTheWhole)
{
    const std::vector<uint8_t> bytes = Generated(200003, 7);
    const uint32_t whole = Cksum(bytes);
    const size_t pieceSizes[] = {1, 3, 4, 4093, 65536};
    for (size_t piece : pieceSizes) {
        SCOPED_TRACE(piece);
        uint32_t crc = Crc32Start;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            const size_t length = std::min(piece, bytes.size() - at);
            crc = Crc32Update(crc, bytes.data() + at, uint32_t(length));
        }
        EXPECT_EQ(Crc32Finish(crc, uint32_t(bytes.size())), whole);
    }
    EXPECT_NE(Cksum(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), whole);
}

}  // namespace

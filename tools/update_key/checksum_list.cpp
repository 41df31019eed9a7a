// QUORIN.CRC in cksum's form: the same figure Quorin computes before it flashes.
#include "tools/update_key/checksum_list.h"

#include <algorithm>

#include "platform/crc32.h"

namespace {

// Pieces of one segment, as the program feeds its buffer.
const size_t PieceLimit = 0x10000;

uint32_t FileCrc(const std::vector<uint8_t>& bytes)
{
    uint32_t crc = Crc32Start;
    for (size_t at = 0; at < bytes.size(); at += PieceLimit)
        crc = Crc32Update(crc, bytes.data() + at, uint32_t(std::min(PieceLimit, bytes.size() - at)));
    return Crc32Finish(crc, uint32_t(bytes.size()));
}

}  // namespace

std::string ChecksumList(const std::vector<KeyFile>& files)
{
    std::string text;
    for (const KeyFile& file : files)
        text +=
            std::to_string(FileCrc(file.bytes)) + " " + std::to_string(file.bytes.size()) + " " + file.name + "\r\n";
    return text;
}

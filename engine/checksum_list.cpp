// QUORIN.CRC read a line at a time: the first line that names the file counts.
#include "engine/checksum_list.h"

#include "base/open_files.h"
#include "engine/flash_transfer.h"
#include "platform/crc32.h"
#include "platform/platform.h"

const char ChecksumListName[] = "QUORIN.CRC";

namespace {

enum : uint8_t { LineRoom = 64, ReadPiece = 64 };
enum : uint16_t { ReadPieceOfTail = 32768 };

struct ListedFile {
    uint32_t crc;
    uint32_t size;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

const char* SkipBlanks(const char* text)
{
    while (IsBlank(*text)) ++text;
    return text;
}

// A decimal number that fits 32 bits, followed by a blank; null when there is none.
const char* ReadNumber(const char* text, uint32_t& value)
{
    if (*text < '0' || *text > '9') return nullptr;
    value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint32_t digit = uint32_t(*text - '0');
        if (value > (0xFFFFFFFFu - digit) / 10) return nullptr;
        value = value * 10 + digit;
    }
    return IsBlank(*text) ? text : nullptr;
}

// The name alone up to the line's end, letters in either case.
bool NamesFile(const char* text, const char* name)
{
    for (; *name != '\0'; ++text, ++name) {
        if (Upper(*text) != Upper(*name)) return false;
    }
    return *SkipBlanks(text) == '\0';
}

bool LineNamesFile(const char* line, const char* name, ListedFile& listed)
{
    const char* text = ReadNumber(SkipBlanks(line), listed.crc);
    if (text == nullptr) return false;
    text = ReadNumber(SkipBlanks(text), listed.size);
    return text != nullptr && NamesFile(SkipBlanks(text), name);
}

// A line too long for any entry is passed over whole.
bool FindLine(int16_t list, const char* name, ListedFile& listed)
{
    char piece[ReadPiece];
    char line[LineRoom + 1];
    uint8_t used = 0;
    bool overlong = false;
    for (;;) {
        const int32_t read = DosReadFile(list, piece, ReadPiece);
        if (read <= 0) break;
        for (int32_t i = 0; i < read; ++i) {
            if (piece[i] != '\n') {
                if (used < LineRoom) line[used++] = piece[i];
                else overlong = true;
                continue;
            }
            line[used] = '\0';
            if (!overlong && LineNamesFile(line, name, listed)) return true;
            used = 0;
            overlong = false;
        }
    }
    line[used] = '\0';
    // The last line may lack its line end.
    return !overlong && LineNamesFile(line, name, listed);
}

// The file's bytes after the staged part (a file longer than what is used), read through TransferBuffer;
// false when the file does not end where the list says, as a longer file that is not the one listed.
bool AddUnstagedPart(const char* name, uint32_t from, uint32_t size, uint32_t& crc)
{
    const int16_t file = OpenProgramFile(name);
    if (file < 0) return false;
    const uint32_t buffer = LinearAddress(TransferBuffer);
    bool whole = DosSeekFile(file, from);
    while (whole && from < size) {
        const uint32_t left = size - from;
        const uint16_t count = uint16_t(left < ReadPieceOfTail ? left : uint32_t(ReadPieceOfTail));
        whole = DosReadFileToLinear(file, buffer, count) == count;
        crc = Crc32Physical(crc, buffer, count);
        from += count;
    }
    uint8_t beyond;
    whole = whole && DosReadFile(file, &beyond, 1) == 0;
    CloseProgramFile(file);
    return whole;
}

}  // namespace

ChecksumVerdict CheckStagedFile(const char* name, uint32_t area, uint32_t length)
{
    const int16_t list = OpenProgramFile(ChecksumListName);
    if (list < 0) return ChecksumNoList;
    ListedFile listed = {};
    const bool found = FindLine(list, name, listed);
    CloseProgramFile(list);
    if (!found || listed.size < length) return ChecksumDamaged;
    uint32_t crc = Crc32Physical(Crc32Start, area, length);
    if (!AddUnstagedPart(name, length, listed.size, crc)) return ChecksumDamaged;
    return Crc32Finish(crc, listed.size) == listed.crc ? ChecksumMatches : ChecksumDamaged;
}

// SMBIOS read for the run record: the entry point found and checked, the structure table walked
// within the length the entry point gives, each structure within the table before it is read.
#include "engine/machine_identity.h"

#include "platform/platform.h"

MachineIdentityRecord MachineIdentity;

namespace {

enum : uint32_t { AnchorFirst = 0xF0000, AnchorEnd = 0x100000, AnchorStep = 16, TableLimit = 0x10000 };
enum : uint8_t { TypeSystem = 1, TypeBoard = 2, TypeEnd = 127, HeaderBytes = 4, UuidBytes = 16 };
enum : uint8_t {
    SystemManufacturerAt = 4,
    SystemProductAt = 5,
    SystemSerialAt = 7,
    SystemUuidAt = 8,
    BoardSerialAt = 7,
    StringFieldsEnd = 8,  // a structure this long holds the string fields read here
    UuidEnd = SystemUuidAt + UuidBytes,
};

// What a firmware writes where nobody set a value.
const char* const Placeholders[] = {"To Be Filled By O.E.M.", "Default string"};

struct Table {
    uint32_t address;
    uint32_t length;
    uint16_t structures;  // 0: the entry point gives no count
    bool uuidLittleEndian;
};

uint16_t ReadPhysWord(uint32_t address) { return uint16_t(ReadPhysByte(address) | ReadPhysByte(address + 1) << 8); }

bool Tagged(uint32_t address, const char* tag)
{
    for (uint8_t i = 0; tag[i] != '\0'; ++i)
        if (ReadPhysByte(address + i) != uint8_t(tag[i])) return false;
    return true;
}

bool SumsToZero(uint32_t address, uint8_t length)
{
    uint8_t sum = 0;
    for (uint8_t i = 0; i < length; ++i) sum = uint8_t(sum + ReadPhysByte(address + i));
    return sum == 0;
}

// SMBIOS 3: a 64-bit table address; above 4 GB flat real mode cannot reach it.
bool ReadEntryPoint3(uint32_t at, Table& table)
{
    const uint8_t length = ReadPhysByte(at + 6);
    if (length < 0x18 || length > 0x20 || !SumsToZero(at, length) || ReadPhysDword(at + 20) != 0) return false;
    const uint32_t size = ReadPhysDword(at + 12);
    table = Table{ReadPhysDword(at + 16), size < TableLimit ? size : uint32_t(TableLimit), 0, true};
    return true;
}

// SMBIOS 2: the entry point and its intermediate "_DMI_" part, each with its checksum.
bool ReadEntryPoint2(uint32_t at, Table& table)
{
    const uint8_t length = ReadPhysByte(at + 5);
    if (length < 0x1E || length > 0x20 || !SumsToZero(at, length) || !Tagged(at + 16, "_DMI_") ||
        !SumsToZero(at + 16, 15))
        return false;
    const uint8_t major = ReadPhysByte(at + 6), minor = ReadPhysByte(at + 7);
    // From 2.6 on the UUID's first three fields are little-endian.
    table = Table{ReadPhysDword(at + 24), ReadPhysWord(at + 22), ReadPhysWord(at + 28), major > 2 || minor >= 6};
    return true;
}

bool FindTable(Table& table)
{
    bool found = false;
    for (uint32_t at = AnchorFirst; at < AnchorEnd; at += AnchorStep) {
        if (Tagged(at, "_SM3_") && ReadEntryPoint3(at, table)) return true;
        if (!found && Tagged(at, "_SM_")) found = ReadEntryPoint2(at, table);
    }
    return found;
}

bool IsPlaceholder(const char* text)
{
    for (const char* placeholder : Placeholders) {
        uint8_t i = 0;
        while (text[i] != '\0' && text[i] == placeholder[i]) ++i;
        if (text[i] == placeholder[i]) return true;
    }
    return false;
}

// String `index` (from 1) of the strings from `first` to `end` (their double zero); outside text,
// kept printable without commas and without the blanks around it, or left empty.
void TakeString(char (&field)[MachineTextSize], uint32_t first, uint32_t end, uint8_t index)
{
    field[0] = '\0';
    if (index == 0) return;
    uint32_t at = first;
    for (uint8_t n = 1; n < index && at < end; ++n) {
        while (at < end && ReadPhysByte(at) != 0) ++at;
        ++at;
    }
    if (at >= end) return;
    while (at < end && ReadPhysByte(at) == ' ') ++at;
    uint8_t length = 0;
    for (; at < end && length < MachineTextSize - 1; ++at) {
        const uint8_t c = ReadPhysByte(at);
        if (c == 0) break;
        field[length++] = char(c >= ' ' && c <= '~' && c != ',' ? c : '?');
    }
    while (length > 0 && field[length - 1] == ' ') --length;
    field[length] = '\0';
    if (IsPlaceholder(field)) field[0] = '\0';
}

void TakeUuid(uint32_t at, bool littleEndian)
{
    uint8_t bytes[UuidBytes];
    bool allZero = true, allOnes = true;
    for (uint8_t i = 0; i < UuidBytes; ++i) {
        bytes[i] = ReadPhysByte(at + i);
        allZero = allZero && bytes[i] == 0x00;
        allOnes = allOnes && bytes[i] == 0xFF;
    }
    MachineIdentity.uuid[0] = '\0';
    if (allZero || allOnes) return;
    // The order the bytes are written in: the first three fields reversed when little-endian.
    static const uint8_t LittleEndianOrder[UuidBytes] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    char* out = MachineIdentity.uuid;
    for (uint8_t i = 0; i < UuidBytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
        const uint8_t b = bytes[littleEndian ? LittleEndianOrder[i] : i];
        *out++ = "0123456789ABCDEF"[b >> 4];
        *out++ = "0123456789ABCDEF"[b & 15];
    }
    *out = '\0';
}

void TakeStructure(uint8_t type, uint32_t at, uint8_t length, uint32_t strings, uint32_t end, bool uuidLittleEndian)
{
    if (length < StringFieldsEnd) return;
    if (type == TypeSystem) {
        TakeString(MachineIdentity.manufacturer, strings, end, ReadPhysByte(at + SystemManufacturerAt));
        TakeString(MachineIdentity.product, strings, end, ReadPhysByte(at + SystemProductAt));
        TakeString(MachineIdentity.serial, strings, end, ReadPhysByte(at + SystemSerialAt));
        if (length >= UuidEnd) TakeUuid(at + SystemUuidAt, uuidLittleEndian);
    } else if (type == TypeBoard) {
        TakeString(MachineIdentity.boardSerial, strings, end, ReadPhysByte(at + BoardSerialAt));
    }
}

// Each structure's formatted part and its strings must end inside the table: the walk stops at the
// first that does not, keeping what came before it.
void WalkTable(const Table& table)
{
    uint16_t seen = 0;
    for (uint32_t offset = 0; offset + HeaderBytes <= table.length;) {
        if (table.structures != 0 && seen == table.structures) return;
        const uint32_t at = table.address + offset;
        const uint8_t type = ReadPhysByte(at), length = ReadPhysByte(at + 1);
        if (length < HeaderBytes || length > table.length - offset) return;
        uint32_t end = offset + length;
        while (end + 1 < table.length &&
               (ReadPhysByte(table.address + end) != 0 || ReadPhysByte(table.address + end + 1) != 0))
            ++end;
        if (end + 1 >= table.length) return;
        TakeStructure(type, at, length, at + length, table.address + end, table.uuidLittleEndian);
        if (type == TypeEnd) return;
        offset = end + 2;
        ++seen;
    }
}

}  // namespace

void ReadMachineIdentity()
{
    MachineIdentity = MachineIdentityRecord{};
    Table table = {};
    if (!FindTable(table) || table.length == 0 || table.address > ~uint32_t(0) - table.length) return;
    WalkTable(table);
}

// Building the SMBIOS entry point and structure table of a profile, and each damage the profile asks for.
#include "platform/host/smbios_tables.h"

#include <cctype>
#include <string>

namespace {

enum : uint8_t { TypeFirmware = 0, TypeSystem = 1, TypeBoard = 2, TypeEnd = 127, TypeStuck = 0x80 };
// The system and board structures both keep their serial number's string index at offset 7, so
// SerialIndexAt serves either one.
enum : uint8_t { SystemLength = 0x1B, BoardLength = 0x0F, FirmwareLength = 0x12, SerialIndexAt = 7 };
enum : uint32_t { OutsideMemory = 0xC0000000 };

// The two parts stay apart until Bytes joins them, so a field can still be changed after its
// strings were added.
struct Structure {
    std::vector<uint8_t> formatted;  // header included
    std::vector<std::string> strings;
};

// The formatted part's string field: the index of `text` among the strings, 0 for none.
uint8_t AddString(Structure& s, const char* text)
{
    // Indexes count from 1 in the order of the calls, and an empty text takes no number: without a
    // manufacturer, the product gets 1.
    if (text[0] == '\0') return 0;
    s.strings.push_back(text);
    return uint8_t(s.strings.size());
}

Structure Header(uint8_t type, uint8_t length, uint16_t handle)
{
    Structure s;
    // Fields the caller leaves alone read as zero. The length must be at least 4, as the header is
    // written whatever its value.
    s.formatted.assign(length, 0);
    s.formatted[0] = type;
    s.formatted[1] = length;
    s.formatted[2] = uint8_t(handle);
    s.formatted[3] = uint8_t(handle >> 8);
    return s;
}

std::vector<uint8_t> Bytes(const Structure& s)
{
    std::vector<uint8_t> bytes = s.formatted;
    for (const std::string& text : s.strings) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // Two zeros must close a structure. The last string's own zero is the first of them, so a
    // structure without strings needs one more here.
    if (s.strings.empty()) bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// 32 hex digits with dashes after the 8th, 12th, 16th and 20th, in the order they are written; false
// for anything else. Empty: none set, all zero.
bool UuidBytes(const char* text, uint8_t (&bytes)[16])
{
    // The digits are ORed in below, so the bytes must start at zero.
    for (uint8_t& byte : bytes) byte = 0;
    const std::string uuid = text;
    if (uuid.empty()) return true;
    if (uuid.size() != 36) return false;
    uint8_t digits = 0;
    // The 36 characters less 4 dashes leave 32 digits, so the index digits / 2 stays within 0 to
    // 15.
    for (size_t at = 0; at < uuid.size(); ++at) {
        const char c = uuid[at];
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (c != '-') return false;
            continue;
        }
        const size_t digit = std::string("0123456789ABCDEF").find(char(std::toupper(static_cast<unsigned char>(c))));
        if (digit == std::string::npos) return false;
        // The first digit of a pair is the high half: "4C" gives 0x40, then 0x4C.
        bytes[digits / 2] = uint8_t(bytes[digits / 2] | digit << (digits % 2 == 0 ? 4 : 0));
        ++digits;
    }
    return true;
}

Structure SystemStructure(const MachineProfile& p)
{
    Structure s = Header(TypeSystem, SystemLength, 0x0100);
    s.formatted[4] = AddString(s, p.smbiosManufacturer);
    s.formatted[5] = AddString(s, p.smbiosProduct);
    s.formatted[6] = AddString(s, "1.0");
    s.formatted[SerialIndexAt] = AddString(s, p.smbiosSerial);
    // From 2.6 on the first three fields of the UUID are little-endian.
    static const uint8_t Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t uuid[16];
    UuidBytes(p.smbiosUuid, uuid);
    // A text starting 00112233-4455-6677 is stored as 33 22 11 00 55 44 77 66; the last eight
    // bytes keep their order.
    for (uint8_t i = 0; i < 16; ++i) s.formatted[8 + i] = uuid[Order[i]];
    s.formatted[24] = 6;  // woken by the power switch
    return s;
}

Structure BoardStructure(const MachineProfile& p)
{
    Structure s = Header(TypeBoard, BoardLength, 0x0200);
    s.formatted[4] = AddString(s, p.smbiosManufacturer);
    s.formatted[5] = AddString(s, "Mainboard");
    s.formatted[SerialIndexAt] = AddString(s, p.smbiosBoardSerial);
    s.formatted[13] = 0x0A;  // motherboard
    return s;
}

// Lowest byte first. The vector must already reach at + count, as nothing grows it here.
void PutLe(std::vector<uint8_t>& bytes, size_t at, uint64_t value, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Makes the range add up to 0 modulo 256. The byte at `at` must lie inside the range: if the
// others sum to 0xF0 and it is 0, it becomes 0x10.
void Checksum(std::vector<uint8_t>& bytes, size_t from, size_t count, size_t at)
{
    uint8_t sum = 0;
    for (size_t i = from; i < from + count; ++i) sum = uint8_t(sum + bytes[i]);
    bytes[at] = uint8_t(bytes[at] - sum);
}

std::vector<uint8_t> EntryPoint2(uint32_t address, uint16_t length, uint16_t structures)
{
    std::vector<uint8_t> e(0x1F, 0);
    const std::string anchor = "_SM_", intermediate = "_DMI_";
    std::copy(anchor.begin(), anchor.end(), e.begin());
    e[5] = 0x1F;
    e[6] = 2;
    e[7] = 8;
    PutLe(e, 8, SystemLength + 64, 2);
    std::copy(intermediate.begin(), intermediate.end(), e.begin() + 16);
    PutLe(e, 22, length, 2);
    PutLe(e, 24, address, 4);
    PutLe(e, 28, structures, 2);
    e[30] = 0x28;
    // The inner checksum goes first: its byte at 21 is part of the range the outer one covers, so
    // writing it later would spoil the outer sum.
    Checksum(e, 16, 15, 21);
    Checksum(e, 0, 0x1F, 4);
    return e;
}

// Unlike the older form, this one has a single checksum, an eight-byte table address and no count
// of structures.
std::vector<uint8_t> EntryPoint3(uint64_t address, uint32_t length)
{
    std::vector<uint8_t> e(0x18, 0);
    const std::string anchor = "_SM3_";
    std::copy(anchor.begin(), anchor.end(), e.begin());
    e[6] = 0x18;
    e[7] = 3;
    e[10] = 1;
    PutLe(e, 12, length, 4);
    PutLe(e, 16, address, 8);
    Checksum(e, 0, 0x18, 5);
    return e;
}

}  // namespace

std::string SmbiosProfileProblem(const MachineProfile& p)
{
    // Only the verdict matters here; the bytes are dropped.
    uint8_t uuid[16];
    if (!UuidBytes(p.smbiosUuid, uuid)) return "smbios_uuid is not 8-4-4-4-12 hex digits";
    if (p.smbiosEntry < 0xF0000 || p.smbiosEntry % 16 != 0)
        return "smbios_entry must be a 16-byte boundary from 0xF0000 on, where firmware puts it";
    return "";
}

std::vector<MemoryBytes> SmbiosTables(const MachineProfile& p)
{
    if (p.smbios == SmbiosNone) return {};
    Structure firmware = Header(TypeFirmware, FirmwareLength, 0x0000);
    firmware.formatted[4] = AddString(firmware, "Notebook BIOS");
    Structure system = SystemStructure(p);
    // Both damages change the fields before Bytes runs, so the real layout stays intact: the
    // header claims 240 bytes where 27 are present, or the serial points to string 9 of at most
    // four.
    if (p.smbiosDamage == SmbiosLongStructure) system.formatted[1] = 0xF0;
    if (p.smbiosDamage == SmbiosStringPastEnd) system.formatted[SerialIndexAt] = 9;

    std::vector<uint8_t> table = Bytes(firmware);
    // Kept for the cut further down, which leaves three bytes after the system's formatted part.
    const size_t systemAt = table.size();
    const std::vector<uint8_t> systemBytes = Bytes(system);
    table.insert(table.end(), systemBytes.begin(), systemBytes.end());
    // Firmware, system, board and end structure.
    uint16_t structures = 4;
    if (p.smbiosDamage == SmbiosStuckStructure) {
        // Written out by hand because Header would store four bytes into an empty vector for
        // length 0. A reader that steps by the length alone never gets past it.
        table.insert(table.end(), {TypeStuck, 0, 0x00, 0x03, 0, 0});
        ++structures;
    }
    const std::vector<uint8_t> board = Bytes(BoardStructure(p));
    table.insert(table.end(), board.begin(), board.end());
    const std::vector<uint8_t> end = Bytes(Header(TypeEnd, 4, 0xFEFF));
    table.insert(table.end(), end.begin(), end.end());
    // The table ends inside the system structure's strings, before their double zero.
    if (p.smbiosDamage == SmbiosNoEnd) table.resize(systemAt + SystemLength + 3);

    // Only the address in the entry point changes; the table itself is still placed at
    // smbiosTable.
    uint64_t address = p.smbiosDamage == SmbiosOutsideMemory ? OutsideMemory : p.smbiosTable;
    std::vector<uint8_t> entry;
    // An address above 4 GB fits only the newer entry point, so that damage selects it whatever
    // the profile's version.
    if (p.smbios == Smbios3 || p.smbiosDamage == SmbiosAbove4Gb) {
        // The low 32 bits stay those of the real table: 0xE0000 would become 0x1000E0000.
        if (p.smbiosDamage == SmbiosAbove4Gb) address += 0x100000000ull;
        entry = EntryPoint3(address, uint32_t(table.size()));
    } else {
        entry = EntryPoint2(uint32_t(address), uint16_t(table.size()), structures);
    }
    // Raised after the sums were made, so the whole entry point adds up to 1 instead of 0. The
    // checksum sits at 4 in the older form and at 5 in the newer.
    if (p.smbiosDamage == SmbiosBadChecksum) ++entry[p.smbios == Smbios2 ? 4 : 5];
    return {{p.smbiosEntry, entry}, {p.smbiosTable, table}};
}

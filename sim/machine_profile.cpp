// Reads a machine profile: one `key = value` per line, '#' starts a comment.
#include "sim/machine_profile.h"

#include <stddef.h>

namespace {

enum ValueKind : uint8_t { Number, YesNo, Text, Region, Mode };

struct ProfileKey {
    const char* name;
    ValueKind kind;
    uint8_t width;  // bytes of a Number field, or the size of a Text field
    uint16_t offset;
    uint32_t maximum;
};

#define FIELD(member) uint16_t(offsetof(MachineProfile, member))

const ProfileKey ProfileKeys[] = {
    {"board_id", Number, 2, FIELD(boardId), 0xFFFF},
    {"board_id_service", YesNo, 1, FIELD(boardIdService), 1},
    {"cpu_mode", Mode, 1, FIELD(cpuMode), 2},
    {"cpu_vendor", Text, 13, FIELD(cpuVendor), 0},
    {"apm", YesNo, 1, FIELD(apm), 1},
    {"ac_line", Number, 1, FIELD(acLine), 0xFF},
    {"regions", YesNo, 1, FIELD(regionsService), 1},
    {"region1", Region, 0, FIELD(regions[0]), 0},
    {"region2", Region, 0, FIELD(regions[1]), 0},
    {"region3", Region, 0, FIELD(regions[2]), 0},
    {"region4", Region, 0, FIELD(regions[3]), 0},
    {"region2_compare", YesNo, 1, FIELD(region2Compare), 1},
    {"mailbox", YesNo, 1, FIELD(mailbox), 1},
    {"mailbox_address", Number, 4, FIELD(mailboxAddress), 0xFFFFFFFF},
    {"mailbox_acceptance", Number, 2, FIELD(mailboxAcceptance), 0xFFFF},
    {"flash_size", Number, 4, FIELD(flashSize), 0xFFFFFFFF},
    {"setup_password", Text, ProfileTextSize, FIELD(setupPassword), 0},
    {"dos_free_memory", Number, 4, FIELD(dosFreeMemory), 0xA0000},
    {"fail_info_commands", Number, 2, FIELD(failInfoCommands), 0xFFFF},
    {"fail_info_status", Number, 1, FIELD(failInfoStatus), 0xFF},
    {"board_controller_busy_reads", Number, 1, FIELD(boardControllerBusyReads), 0xFF},
    {"board_controller_stuck", YesNo, 1, FIELD(boardControllerStuck), 1},
    {"board_controller_7f3b", Number, 1, FIELD(boardControllerLocation7F3B), 0xFF},
    {"cmos_upper_f1", Number, 1, FIELD(cmosUpperF1), 0xFF},
};

#undef FIELD

const char* const CpuModeNames[] = {"real", "protected", "v86"};

struct Span {
    const char* begin;
    const char* end;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

Span Trim(Span s)
{
    while (s.begin < s.end && IsBlank(*s.begin)) ++s.begin;
    while (s.end > s.begin && IsBlank(s.end[-1])) --s.end;
    return s;
}

bool Equals(Span s, const char* word)
{
    const char* p = s.begin;
    for (; *word != '\0'; ++word, ++p) {
        if (p == s.end || *p != *word) return false;
    }
    return p == s.end;
}

int DigitValue(char c, uint8_t base)
{
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Decimal, or hexadecimal after 0x. Stops at the first blank.
bool ReadNumber(Span& s, uint32_t& value)
{
    uint8_t base = 10;
    if (s.end - s.begin > 2 && s.begin[0] == '0' && (s.begin[1] == 'x' || s.begin[1] == 'X')) {
        base = 16;
        s.begin += 2;
    }
    const char* first = s.begin;
    uint32_t result = 0;
    for (; s.begin < s.end && !IsBlank(*s.begin); ++s.begin) {
        const int digit = DigitValue(*s.begin, base);
        if (digit < 0 || result > (0xFFFFFFFFu - uint32_t(digit)) / base) return false;
        result = result * base + uint32_t(digit);
    }
    value = result;
    return s.begin > first;
}

void StoreNumber(uint8_t* field, uint8_t width, uint32_t value)
{
    for (uint8_t i = 0; i < width; ++i) field[i] = uint8_t(value >> (8 * i));
}

const char* ApplyValue(const ProfileKey& key, Span value, MachineProfile& profile)
{
    uint8_t* field = reinterpret_cast<uint8_t*>(&profile) + key.offset;
    switch (key.kind) {
    case Number: {
        uint32_t number = 0;
        if (!ReadNumber(value, number) || value.begin != value.end) return "not a number";
        if (number > key.maximum) return "number out of range";
        StoreNumber(field, key.width, number);
        return nullptr;
    }
    case YesNo:
        if (Equals(value, "yes")) *field = 1;
        else if (Equals(value, "no")) *field = 0;
        else return "expected yes or no";
        return nullptr;
    case Text: {
        const ptrdiff_t length = value.end - value.begin;
        if (length >= key.width) return "text too long";
        for (ptrdiff_t i = 0; i < length; ++i) field[i] = uint8_t(value.begin[i]);
        field[length] = 0;
        return nullptr;
    }
    case Region: {
        uint32_t start = 0, size = 0;
        if (!ReadNumber(value, start)) return "expected start and size";
        value = Trim(value);
        if (!ReadNumber(value, size) || value.begin != value.end) return "expected start and size";
        if (start % 4096 != 0 || size % 4096 != 0 || start / 4096 > 0xFFFF || size / 4096 > 0xFFFF)
            return "region start and size must be multiples of 4096 below 256 MB";
        ProfileRegion* region = reinterpret_cast<ProfileRegion*>(field);
        region->start = start;
        region->size = size;
        return nullptr;
    }
    case Mode:
        for (uint8_t i = 0; i < sizeof CpuModeNames / sizeof CpuModeNames[0]; ++i) {
            if (Equals(value, CpuModeNames[i])) {
                *field = i;
                return nullptr;
            }
        }
        return "expected real, protected or v86";
    }
    return "unknown value kind";
}

const char* ApplyLine(Span line, MachineProfile& profile)
{
    for (const char* p = line.begin; p < line.end; ++p) {
        if (*p == '#') line.end = p;
    }
    line = Trim(line);
    if (line.begin == line.end) return nullptr;
    const char* equals = line.begin;
    while (equals < line.end && *equals != '=') ++equals;
    if (equals == line.end) return "expected key = value";
    const Span key = Trim(Span{line.begin, equals});
    const Span value = Trim(Span{equals + 1, line.end});
    for (const ProfileKey& known : ProfileKeys) {
        if (Equals(key, known.name)) return ApplyValue(known, value, profile);
    }
    return "unknown key";
}

}  // namespace

void SetDefaultProfile(MachineProfile& profile)
{
    profile = MachineProfile{};
    profile.boardId = 0x0400;
    profile.boardIdService = 1;
    profile.cpuMode = CpuModeReal;
    const char vendor[] = "GenuineIntel";
    for (uint8_t i = 0; i < sizeof vendor; ++i) profile.cpuVendor[i] = vendor[i];
    profile.apm = 1;
    profile.acLine = 1;
    profile.regionsService = 1;
    profile.regions[0] = ProfileRegion{0x000000, 0x010000};
    profile.regions[1] = ProfileRegion{0x010000, 0x0E0000};
    profile.region2Compare = 1;
    profile.mailboxAddress = 0x02000000;
    profile.mailboxAcceptance = 0x4B4F;
    profile.flashSize = 0x100000;
    profile.dosFreeMemory = 0x80000;
    profile.failInfoStatus = 0x86;
    profile.cmosUpperF1 = 0x5A;
}

bool ParseMachineProfile(const char* text, uint32_t length, MachineProfile& profile, ProfileError& error)
{
    error = ProfileError{0, nullptr};
    const char* end = text + length;
    uint16_t lineNumber = 0;
    for (const char* line = text; line < end;) {
        const char* next = line;
        while (next < end && *next != '\n') ++next;
        ++lineNumber;
        if (const char* reason = ApplyLine(Span{line, next}, profile)) {
            error = ProfileError{lineNumber, reason};
            return false;
        }
        line = next + 1;
    }
    return true;
}

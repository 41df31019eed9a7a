// Reads a machine profile: one `key = value` per line, '#' outside quotes starts a comment.
#include "sim/machine_profile.h"

#include <stddef.h>

#include "sim/clock_model.h"
#include "sim/key_script.h"
#include "sim/profile_text.h"

namespace {

// Turns profile text into a MachineProfile by way of one table, which gives for each key its name,
// kind of value, field offset, width and limits. ParseMachineProfile cuts the text into lines,
// ApplyLine finds the key in the table, and ApplyValue stores the value as the kind demands. Each
// step returns a null pointer on success or the reason for refusal, and the first reason ends the
// parse. Once all lines are in, the Agreements test settings against each other, using the line
// numbers gathered on the way to place the error. SetDefaultProfile has to fill the record first,
// because the lines change only what they name.
enum ValueKind : uint8_t {
    Number,
    YesNo,
    Text,
    Region,
    Choice,
    FaultRule,
    FaultRules,
    LieRule,
    PassList,
    FunctionList,
    Keys,
    Clock,
};

// A name a Choice key takes, and the value it stores.
struct ChoiceName {
    uint8_t value;
    const char* name;
};

// One row of the key table. The maximum is checked for a Number and is the last index for a
// Choice; a Text is bounded by its width instead, and the list and rule kinds carry their limits
// in their own readers.
struct ProfileKey {
    const char* name;
    ValueKind kind;
    uint16_t offset;
    uint16_t width;  // bytes of the field: a Number's, or a Text's with its terminator
    uint32_t maximum;
    const ChoiceName* choices;  // Choice: maximum + 1 names
};

constexpr ChoiceName CpuModeNames[] = {
    {CpuModeReal, "real"}, {CpuModeProtected, "protected"}, {CpuModeVirtual8086, "v86"}};
constexpr ChoiceName OneWayQueryNames[] = {{OneWaySuppress, "suppress"}, {OneWayShow, "show"}, {OneWayNone, "none"}};
constexpr ChoiceName PowerControlNames[] = {
    {PowerControlYes, "yes"}, {PowerControlRefused, "refused"}, {PowerControlIgnored, "ignored"}};
constexpr ChoiceName PasswordFormNames[] = {{PasswordFormCells, "cells"}, {PasswordFormBytes, "bytes"}};
constexpr ChoiceName SmbiosVersionNames[] = {{SmbiosNone, "none"}, {Smbios2, "2"}, {Smbios3, "3"}};
constexpr ChoiceName SmbiosDamageNames[] = {
    {SmbiosWhole, "none"},           {SmbiosBadChecksum, "checksum"}, {SmbiosOutsideMemory, "outside"},
    {SmbiosLongStructure, "long"},   {SmbiosStringPastEnd, "string"}, {SmbiosNoEnd, "no_end"},
    {SmbiosStuckStructure, "stuck"}, {SmbiosAbove4Gb, "above_4gb"},
};

// The field's place and width, both from the record itself.
#define FIELD(member) uint16_t(offsetof(MachineProfile, member)), uint16_t(sizeof(MachineProfile::member))
// Fills two members of the row at once, the maximum and the names. The maximum is the last index,
// not the count: three CPU modes give 2. It works on arrays only, since sizeof on a pointer would
// give a wrong count.
#define CHOICES(names) uint32_t(sizeof names / sizeof *names - 1), names

// A row's position is the key's index, shared by ApplyLine, the line numbers in
// ParseMachineProfile and ProfileKeyName. A kind that fills an array and its count has the array's
// offset here, but ApplyValue reaches both through the profile.
constexpr ProfileKey ProfileKeys[] = {
    {"board_id", Number, FIELD(boardId), 0xFFFF, nullptr},
    {"board_id_service", YesNo, FIELD(boardIdService), 1, nullptr},
    {"cpu_mode", Choice, FIELD(cpuMode), CHOICES(CpuModeNames)},
    {"cpu_vendor", Text, FIELD(cpuVendor), 0, nullptr},
    {"apm", YesNo, FIELD(apm), 1, nullptr},
    {"ac_line", Number, FIELD(acLine), 0xFF, nullptr},
    {"regions", YesNo, FIELD(regionsService), 1, nullptr},
    {"region1", Region, FIELD(regions[0]), 0, nullptr},
    {"region2", Region, FIELD(regions[1]), 0, nullptr},
    {"region3", Region, FIELD(regions[2]), 0, nullptr},
    {"region4", Region, FIELD(regions[3]), 0, nullptr},
    {"region2_compare", YesNo, FIELD(region2Compare), 1, nullptr},
    {"mailbox", YesNo, FIELD(mailbox), 1, nullptr},
    {"mailbox_address", Number, FIELD(mailboxAddress), 0xFFFFFFFF, nullptr},
    {"mailbox_acceptance", Number, FIELD(mailboxAcceptance), 0xFFFF, nullptr},
    {"flash_size", Number, FIELD(flashSize), FlashSizeLimit, nullptr},
    {"flash_file", Text, FIELD(flashFile), 0, nullptr},
    {"screen_dump", Text, FIELD(screenDump), 0, nullptr},
    {"screen_dump_pages", YesNo, FIELD(screenDumpPages), 1, nullptr},
    {"swap_file", Text, FIELD(swapFile), 0, nullptr},
    {"swap_file_with", Text, FIELD(swapFileWith), 0, nullptr},
    {"swap_file_open", Number, FIELD(swapFileOpen), 0xFF, nullptr},
    {"setup_password", Text, FIELD(setupPassword), 0, nullptr},
    {"password_refusal_status", Number, FIELD(passwordRefusalStatus), 0xFF, nullptr},
    {"password_form", Choice, FIELD(passwordForm), CHOICES(PasswordFormNames)},
    {"identity_header", YesNo, FIELD(identityHeader), 1, nullptr},
    {"header_offset", Number, FIELD(headerOffset), FlashSizeLimit, nullptr},
    {"identity_names", YesNo, FIELD(identityNames), 1, nullptr},
    {"identity_first", Text, FIELD(identityFirst), 0, nullptr},
    {"identity_second", Text, FIELD(identitySecond), 0, nullptr},
    {"one_way_query", Choice, FIELD(oneWayQuery), CHOICES(OneWayQueryNames)},
    {"cmos_reset", YesNo, FIELD(cmosReset), 1, nullptr},
    {"power_control", Choice, FIELD(powerControl), CHOICES(PowerControlNames)},
    {"dos_free_memory", Number, FIELD(dosFreeMemory), 0xA0000, nullptr},
    {"fail_info_commands", Number, FIELD(failInfoCommands), 0xFFFF, nullptr},
    {"fail_info_status", Number, FIELD(failInfoStatus), 0xFF, nullptr},
    {"fail_write", FaultRules, FIELD(failWrites), 0, nullptr},
    {"fail_buffer", FaultRule, FIELD(failBuffer), 0, nullptr},
    {"lie_write", LieRule, FIELD(lieWrite), 0, nullptr},
    {"fail_begin", YesNo, FIELD(failBegin), 1, nullptr},
    {"fail_end", YesNo, FIELD(failEnd), 1, nullptr},
    {"ac_lost_at_bank", Number, FIELD(acLostAtBank), NoBank - 1, nullptr},
    {"power_lost_at_bank", Number, FIELD(powerLostAtBank), NoBank - 1, nullptr},
    {"corrupt_read_passes", PassList, FIELD(corruptReadPasses), 0, nullptr},
    {"corrupt_read_offset", Number, FIELD(corruptReadOffset), FlashSizeLimit, nullptr},
    {"fail_read_pass", Number, FIELD(failReadPass), 0xFFFF, nullptr},
    {"missing_functions", FunctionList, FIELD(missingFunctions), 0, nullptr},
    {"board_controller_busy_reads", Number, FIELD(boardControllerBusyReads), 0xFF, nullptr},
    {"board_controller_stuck", YesNo, FIELD(boardControllerStuck), 1, nullptr},
    {"board_controller_7f3b", Number, FIELD(boardControllerLocation7F3B), 0xFF, nullptr},
    {"cmos_upper_f1", Number, FIELD(cmosUpperF1), 0xFF, nullptr},
    {"clock", Clock, FIELD(clock), 0, nullptr},
    {"smbios", Choice, FIELD(smbios), CHOICES(SmbiosVersionNames)},
    {"smbios_entry", Number, FIELD(smbiosEntry), 0xFFFF0, nullptr},
    {"smbios_table", Number, FIELD(smbiosTable), 0xFFFFFFFF, nullptr},
    {"smbios_manufacturer", Text, FIELD(smbiosManufacturer), 0, nullptr},
    {"smbios_product", Text, FIELD(smbiosProduct), 0, nullptr},
    {"smbios_serial", Text, FIELD(smbiosSerial), 0, nullptr},
    {"smbios_uuid", Text, FIELD(smbiosUuid), 0, nullptr},
    {"smbios_board_serial", Text, FIELD(smbiosBoardSerial), 0, nullptr},
    {"smbios_damage", Choice, FIELD(smbiosDamage), CHOICES(SmbiosDamageNames)},
    {"keys", Keys, FIELD(keys), 0, nullptr},
};

#undef CHOICES
#undef FIELD

// Also serves as the index that means "no key", being one past the last row. It has to fit a byte,
// as do the loop counters that run up to it.
enum : uint8_t { ProfileKeyCount = sizeof ProfileKeys / sizeof ProfileKeys[0] };

// A Number's field is a whole integer its maximum fits in; a Choice's is one byte.
constexpr bool FieldsHoldTheirValues()
{
    for (const ProfileKey& key : ProfileKeys) {
        if (key.kind == Number && key.width != 1 && key.width != 2 && key.width != 4) return false;
        // The width test comes first because shifting a 32-bit value by 32 bits is undefined. A
        // maximum of 0xFFFF in two bytes leaves 0 after the shift by 16 and passes; 0x100 in one
        // byte leaves 1 and stops the build.
        if (key.kind == Number && key.width < 4 && key.maximum >> (8 * key.width) != 0) return false;
        // ApplyValue stores a choice through a single byte, so a wider field would be set only in
        // part.
        if (key.kind == Choice && key.width != 1) return false;
    }
    return true;
}
static_assert(FieldsHoldTheirValues(), "each key's values fit its field");

void StoreNumber(uint8_t* field, uint16_t width, uint32_t value)
{
    // Writes the low byte first, the order in which the little-endian processor reads the field
    // back: 0x0400 in two bytes becomes 00h, 04h. Going byte by byte lets one routine serve all
    // three widths.
    for (uint16_t i = 0; i < width; ++i) field[i] = uint8_t(value >> (8 * i));
}

// Numbers separated by blanks, at most `limit`, each at most `maximum`.
uint8_t ReadNumbers(Span value, uint32_t* numbers, uint8_t limit, uint32_t maximum, bool& valid)
{
    uint8_t count = 0;
    valid = true;
    // Goes round until the text is used up or a number is refused. Blank text gives a count of 0
    // with `valid` still true, so callers test the count as well.
    for (value = Trim(value); value.begin < value.end && valid; value = Trim(value)) {
        // The limit is tested before numbers[count] is touched, so one number too many is refused
        // without writing past the array.
        valid = count < limit && ReadNumber(value, numbers[count]) && numbers[count] <= maximum;
        ++count;
    }
    return count;
}

const char* ApplyFaultRule(Span value, BankFault& rule)
{
    // Numbers left out stay 0, which gives TIMES its meaning of every time and AFTER its meaning
    // of no good writes first.
    uint32_t numbers[4] = {0, 0, 0, 0};
    bool valid = false;
    const uint8_t count = ReadNumbers(value, numbers, 4, 0xFFFF, valid);
    if (!valid || count < 2 || numbers[1] > 0xFF) return "expected BANK STATUS [TIMES [AFTER]]";
    // Assigned only after every check, so a refused line leaves the earlier rule as it was. "12
    // 0x86 3" gives bank 12, status 86h, active, 3 times, after 0.
    rule = BankFault{uint16_t(numbers[0]), uint8_t(numbers[1]), 1, uint16_t(numbers[2]), uint16_t(numbers[3])};
    return nullptr;
}

// Each line adds a rule.
const char* AddFaultRule(Span value, MachineProfile& profile)
{
    if (profile.failWriteCount == WriteFaultLimit) return "more than 4 fail_write rules";
    // Parses straight into the first free slot. The count goes up only on success, so a refused
    // rule is not counted among the active ones.
    const char* reason = ApplyFaultRule(value, profile.failWrites[profile.failWriteCount]);
    if (reason == nullptr) ++profile.failWriteCount;
    return reason;
}

// BANK flip|old [TIMES]
const char* ApplyLieRule(Span value, LyingWrite& rule)
{
    static constexpr ChoiceName Modes[] = {{LieFlip, "flip"}, {LieOld, "old"}};
    const char* const usage = "expected BANK flip|old [TIMES]";
    Span words = Trim(value);
    uint32_t bank = 0, times = 0;
    // ReadNumber moves the start of `words` past the digits, which leaves the mode word next in
    // line.
    if (!ReadNumber(words, bank) || bank > 0xFFFF) return usage;
    words = Trim(words);
    // Starts empty and grows to the next blank. If the line ends after the bank, the mode stays
    // empty, matches neither name and gives the usage text.
    Span mode = {words.begin, words.begin};
    while (mode.end < words.end && !IsBlank(*mode.end)) ++mode.end;
    words = Trim(Span{mode.end, words.end});
    // TIMES may be missing, but whatever stands here must be one number and nothing more. The last
    // comparison relies on ReadNumber having already moved the start: "12 flip 2" ends with
    // nothing left, "12 flip 2 3" is refused.
    if (words.begin != words.end && (!ReadNumber(words, times) || times > 0xFFFF || words.begin != words.end))
        return usage;
    for (const ChoiceName& known : Modes) {
        if (!Equals(mode, known.name)) continue;
        rule = LyingWrite{uint16_t(bank), known.value, 1, uint16_t(times)};
        return nullptr;
    }
    return usage;
}

// Up to Limit numbers of 16 bits into `list` and `count`; with `zeroRefused`, a zero is refused for that reason.
template <uint8_t Limit>
const char* ApplyNumberList(Span value, uint16_t (&list)[Limit], uint8_t& count, const char* expected,
                            const char* zeroRefused)
{
    // Limit is deduced from the size of the destination array, so the list read here cannot
    // outgrow the field.
    uint32_t numbers[Limit];
    bool valid = false;
    const uint8_t read = ReadNumbers(value, numbers, Limit, 0xFFFF, valid);
    if (!valid || read == 0) return expected;
    for (uint8_t i = 0; i < read; ++i) {
        // Entries before a refused zero are already in the list by now, while the count still has
        // its old value.
        if (numbers[i] == 0 && zeroRefused != nullptr) return zeroRefused;
        list[i] = uint16_t(numbers[i]);
    }
    // Sets the count rather than adding to it, so a second line with the same key replaces the
    // first list, unlike fail_write.
    count = read;
    return nullptr;
}

const char* ApplyRegion(Span value, ProfileRegion& region)
{
    uint32_t start = 0, size = 0;
    if (!ReadNumber(value, start)) return "expected start and size";
    value = Trim(value);
    if (!ReadNumber(value, size) || value.begin != value.end) return "expected start and size";
    // Both numbers are held to a 16-bit count of 4096-byte units. 0x0FFFF000 is unit 0xFFFF and
    // passes; 0x10000000 would be unit 0x10000 and is refused. A size of 0 passes.
    if (start % 4096 != 0 || size % 4096 != 0 || start / 4096 > 0xFFFF || size / 4096 > 0xFFFF)
        return "region start and size must be multiples of 4096 below 256 MB";
    region = ProfileRegion{start, size};
    return nullptr;
}

const char* ApplyValue(const ProfileKey& key, Span value, MachineProfile& profile)
{
    // The table's offset leads to the field, and the casts below trust the row's kind to match the
    // field's real type. A row with the wrong kind would overwrite its neighbours.
    uint8_t* field = reinterpret_cast<uint8_t*>(&profile) + key.offset;
    switch (key.kind) {
    case Number: {
        uint32_t number = 0;
        // A number followed by other text is refused too, because ReadNumber must have used up the
        // whole value.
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
        // Equal length is already too long, as the terminator needs the last byte: a 33-byte field
        // takes 32 characters. Empty text is allowed and stores only the terminator.
        if (length >= key.width) return "text too long";
        for (ptrdiff_t i = 0; i < length; ++i) field[i] = uint8_t(value.begin[i]);
        field[length] = 0;
        return nullptr;
    }
    case Region: return ApplyRegion(value, *reinterpret_cast<ProfileRegion*>(field));
    case Choice:
        // The bound is inclusive because CHOICES gives the last index.
        for (uint8_t i = 0; i <= key.maximum; ++i) {
            if (Equals(value, key.choices[i].name)) {
                *field = key.choices[i].value;
                return nullptr;
            }
        }
        return "not one of the names this key takes";
    case FaultRule: return ApplyFaultRule(value, *reinterpret_cast<BankFault*>(field));
    case FaultRules: return AddFaultRule(value, profile);
    case LieRule: return ApplyLieRule(value, *reinterpret_cast<LyingWrite*>(field));
    case PassList:
        return ApplyNumberList(value, profile.corruptReadPasses, profile.corruptReadPassCount,
                               "expected up to 8 pass numbers", "read passes count from 1");
    case FunctionList:
        return ApplyNumberList(value, profile.missingFunctions, profile.missingFunctionCount,
                               "expected up to 8 function numbers", nullptr);
    case Keys: return AddKeyScript(value, profile);
    case Clock: return ReadProfileClock(value, profile.clock);
    }
    // Each kind returns inside the switch, so only a value outside ValueKind gets here.
    return "unknown value kind";
}

// The reason, or null; `keyIndex` says which key the line set (ProfileKeyCount: none).
const char* ApplyLine(Span line, MachineProfile& profile, uint8_t& keyIndex)
{
    // Set before anything can return, so that blank lines, lines without '=' and unknown keys all
    // report no key.
    keyIndex = ProfileKeyCount;
    // The comment is cut off before the search for '=', so an equals sign inside a comment cannot
    // turn the line into a setting.
    line.end = CommentStart(line);
    line = Trim(line);
    if (line.begin == line.end) return nullptr;
    // Splits at the first '='; later ones belong to the value.
    const char* equals = line.begin;
    while (equals < line.end && *equals != '=') ++equals;
    if (equals == line.end) return "expected key = value";
    const Span key = Trim(Span{line.begin, equals});
    const Span value = Trim(Span{equals + 1, line.end});
    for (uint8_t i = 0; i < ProfileKeyCount; ++i) {
        if (Equals(key, ProfileKeys[i].name)) {
            keyIndex = i;
            return ApplyValue(ProfileKeys[i], value, profile);
        }
    }
    return "unknown key";
}

uint8_t TextLength(const char* text)
{
    // The count is one byte, so the text must be shorter than 256 characters. The identity fields
    // hold at most 78 and the key names are short.
    uint8_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

bool HeaderInsideFlash(const MachineProfile& p)
{
    // The near-end marker is accepted first, since as a plain offset it would lie outside any
    // flash. Then the offset is compared with the size before subtracting, which would wrap below
    // zero. In a flash of 0x100000 bytes, 0xFFFE0 leaves 32 bytes and passes; 0xFFFE1 leaves 31
    // and fails.
    return p.headerOffset == HeaderOffsetNearEnd ||
           (p.headerOffset <= p.flashSize && p.flashSize - p.headerOffset >= 32);
}

bool IdentityTextsFit(const MachineProfile& p)
{
    // Each text counts with its NUL. The default texts need 13 + 1 + 10 + 1 = 25 of the 80 bytes.
    return TextLength(p.identityFirst) + 1 + TextLength(p.identitySecond) + 1 <= IdentityBufferSize;
}

bool CorruptOffsetInsideFlash(const MachineProfile& p)
{
    // Without corrupt passes the offset has no effect, so a flash smaller than the default offset
    // is not refused for it.
    return p.corruptReadPassCount == 0 || p.corruptReadOffset < p.flashSize;
}

bool FailWriteBankInsideFlash(const MachineProfile& p)
{
    for (uint8_t i = 0; i < p.failWriteCount; ++i) {
        // Only whole banks count, as the division rounds down: 0x100000 bytes give banks 0 to 255,
        // and 0x1800 bytes give bank 0 alone.
        if (p.failWrites[i].bank >= p.flashSize / 4096) return false;
    }
    return true;
}

bool LieWriteBankInsideFlash(const MachineProfile& p)
{
    // An inactive rule holds bank 0 by default, which must not be judged against a flash of less
    // than one bank.
    return !p.lieWrite.active || p.lieWrite.bank < p.flashSize / 4096;
}
bool FailBufferBankInsideFlash(const MachineProfile& p)
{
    return !p.failBuffer.active || p.failBuffer.bank < p.flashSize / 4096;
}

// Settings that only make sense together.
struct Agreement {
    // Returns true when the settings fit together; false makes the parse fail with `reason`.
    bool (*holds)(const MachineProfile&);
    const char* reason;
    // Used only to find the line to blame. The names must be spelled as in ProfileKeys, since one
    // that matches no row adds no line; a null ends a shorter list.
    const char* keys[3];
};

// Tested in this order, and only the first that fails is reported.
const Agreement Agreements[] = {
    {HeaderInsideFlash,
     "header_offset must leave the 32-byte header inside the flash",
     {"header_offset", "flash_size", nullptr}},
    {IdentityTextsFit,
     "identity texts do not fit the 80-byte buffer with their NULs",
     {"identity_first", "identity_second", nullptr}},
    {CorruptOffsetInsideFlash,
     "corrupt_read_offset lies beyond the flash",
     {"corrupt_read_passes", "corrupt_read_offset", "flash_size"}},
    {FailWriteBankInsideFlash, "fail_write names a bank beyond the flash", {"fail_write", "flash_size", nullptr}},
    {FailBufferBankInsideFlash, "fail_buffer names a bank beyond the flash", {"fail_buffer", "flash_size", nullptr}},
    {LieWriteBankInsideFlash, "lie_write names a bank beyond the flash", {"lie_write", "flash_size", nullptr}},
};

uint32_t LastLineOf(const char* const* names, const uint32_t* keyLines)
{
    uint32_t last = 0;
    for (uint8_t n = 0; n < 3 && names[n] != nullptr; ++n) {
        for (uint8_t i = 0; i < ProfileKeyCount; ++i) {
            if (Equals(Span{names[n], names[n] + TextLength(names[n])}, ProfileKeys[i].name) && keyLines[i] > last)
                last = keyLines[i];
        }
    }
    return last;
}

}  // namespace

const char* ProfileKeyName(uint8_t index) { return index < ProfileKeyCount ? ProfileKeys[index].name : nullptr; }

void SetDefaultProfile(MachineProfile& profile)
{
    // Clears the whole record first, so each field not set below starts at 0: empty texts, no
    // fault rules, no keys, no mailbox.
    profile = MachineProfile{};
    profile.boardId = 0x0400;
    profile.boardIdService = 1;
    profile.cpuMode = CpuModeReal;
    const char vendor[] = "GenuineIntel";
    // sizeof counts the terminator, so 13 bytes are copied and fill cpuVendor exactly.
    for (uint8_t i = 0; i < sizeof vendor; ++i) profile.cpuVendor[i] = vendor[i];
    profile.apm = 1;
    profile.acLine = 1;
    profile.regionsService = 1;
    profile.regions[0] = ProfileRegion{0x000000, 0x010000};
    // Follows on from the first region and ends at 0xF0000. The other two regions keep size 0,
    // which means not reported.
    profile.regions[1] = ProfileRegion{0x010000, 0x0E0000};
    profile.region2Compare = 1;
    profile.mailboxAddress = 0x02000000;
    profile.mailboxAcceptance = 0x4B4F;
    profile.flashSize = 0x100000;
    profile.passwordRefusalStatus = 0x80;
    profile.identityHeader = 1;
    profile.headerOffset = HeaderOffsetNearEnd;
    profile.identityNames = 1;
    const char first[] = "Notebook BIOS";
    for (uint8_t i = 0; i < sizeof first; ++i) profile.identityFirst[i] = first[i];
    const char second[] = "68ABC 1.00";
    for (uint8_t i = 0; i < sizeof second; ++i) profile.identitySecond[i] = second[i];
    profile.oneWayQuery = OneWayShow;
    profile.cmosReset = 1;
    profile.powerControl = PowerControlYes;
    profile.dosFreeMemory = 0x80000;
    profile.failInfoStatus = 0x86;
    profile.corruptReadOffset = 0x20000;
    profile.cmosUpperF1 = 0x5A;
    profile.swapFileOpen = 2;
    // Zero would name the first bank, so "never" needs its own value. The key's maximum is one
    // below NoBank, so a profile line cannot name it.
    profile.acLostAtBank = NoBank;
    profile.powerLostAtBank = NoBank;
    profile.clock = ProfileClock{2026, 12, 18, 7, 29, 1};
    profile.smbiosEntry = 0xF0000;
    profile.smbiosTable = 0xE0000;
}

bool ParseMachineProfile(const char* text, uint32_t length, MachineProfile& profile, ProfileError& error)
{
    error = ProfileError{0, nullptr};
    // Holds the line on which each key was last set; 0 means the text did not set it, which works
    // because lines count from 1.
    uint32_t keyLines[ProfileKeyCount] = {};
    const char* end = text + length;
    uint32_t lineNumber = 0;
    for (const char* line = text; line < end;) {
        const char* next = line;
        while (next < end && *next != '\n') ++next;
        ++lineNumber;
        uint8_t keyIndex = ProfileKeyCount;
        // Stops at the first bad line. Settings from the lines before it stay in `profile`, so
        // after a failure the record is only partly filled.
        if (const char* reason = ApplyLine(Span{line, next}, profile, keyIndex)) {
            error = ProfileError{lineNumber, reason};
            return false;
        }
        // A repeated key overwrites its earlier line number. Blank and comment lines report no key
        // and are skipped here.
        if (keyIndex < ProfileKeyCount) keyLines[keyIndex] = lineNumber;
        line = next + 1;
    }
    // Runs only after the last line, because keys may come in any order and a later flash_size can
    // settle an earlier offset.
    for (const Agreement& agreement : Agreements) {
        if (agreement.holds(profile)) continue;
        const uint32_t line = LastLineOf(agreement.keys, keyLines);
        // If the text set none of the keys involved, the conflict came in with the profile passed
        // by the caller, and the last line read stands in.
        error = ProfileError{line != 0 ? line : lineNumber, agreement.reason};
        return false;
    }
    return true;
}

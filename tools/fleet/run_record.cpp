// The run record's fields, each read by its own rule from one table.
#include "tools/fleet/run_record.h"

#include <cstdio>

#include "base/enum_table.h"

const char RunRecordVersion[] = "Q1";

namespace {

// SwitchesLimit: DOS's command line.
enum : size_t { FieldCount = 14, SwitchesLimit = 127, NameLimit = 12, VersionLimit = 8, ShownLimit = 24 };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

// Decimal, without sign or blank, at most `most`.
bool ReadNumber(std::string_view text, uint32_t most, uint32_t& value)
{
    if (text.empty() || text.size() > 10) return false;
    uint64_t number = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        number = number * 10 + uint32_t(c - '0');
    }
    if (number > most) return false;
    value = uint32_t(number);
    return true;
}

// Two digits at `at`, from `least` to `most`.
bool TwoDigits(std::string_view text, size_t at, uint32_t least, uint32_t most)
{
    uint32_t value;
    return ReadNumber(text.substr(at, 2), most, value) && value >= least;
}

// "-", or printable characters without a blank, at most `limit` of them.
bool Word(std::string_view text, size_t limit)
{
    if (text.empty() || text.size() > limit) return false;
    for (char c : text)
        if (!IsPrintable(c) || c == ' ') return false;
    return true;
}

bool ReadDate(std::string_view text, RunRecord& record)
{
    uint32_t year;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadNumber(text.substr(0, 4), 9999, year) ||
        !TwoDigits(text, 5, 1, 12) || !TwoDigits(text, 8, 1, 31))
        return false;
    record.date = text;
    return true;
}

bool ReadTime(std::string_view text, RunRecord& record)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !TwoDigits(text, 0, 0, 23) ||
        !TwoDigits(text, 3, 0, 59) || !TwoDigits(text, 6, 0, 59))
        return false;
    record.time = text;
    return true;
}

bool ReadBoard(std::string_view text, RunRecord& record)
{
    if (text.size() != 4) return false;
    for (char c : text)
        if (!IsDigit(c) && !(c >= 'A' && c <= 'F')) return false;
    record.board = text;
    return true;
}

bool ReadFlashKb(std::string_view text, RunRecord& record) { return ReadNumber(text, 4u << 20, record.flashKb); }

bool ReadPath(std::string_view text, RunRecord& record)
{
    if (text != "block" && text != "mailbox") return false;
    record.path = text;
    return true;
}

bool ReadSwitches(std::string_view text, RunRecord& record)
{
    if (text.size() > SwitchesLimit) return false;
    for (char c : text)
        if (!IsPrintable(c)) return false;
    record.switches = text;
    return true;
}

bool ReadImageFile(std::string_view text, RunRecord& record)
{
    if (!Word(text, NameLimit)) return false;
    record.imageFile = text;
    return true;
}

bool ReadRunningVersion(std::string_view text, RunRecord& record)
{
    if (!Word(text, VersionLimit)) return false;
    record.runningVersion = text;
    return true;
}

bool ReadImageVersion(std::string_view text, RunRecord& record)
{
    if (!Word(text, VersionLimit)) return false;
    record.imageVersion = text;
    return true;
}

constexpr EnumEntry<Outcome, const char*> OutcomeNames[] = {
    {Outcome::Updated, "updated"},
    {Outcome::Refused, "refused"},
    {Outcome::Restored, "restored"},
    {Outcome::Failed, "failed"},
};
static_assert(CoversInOrder(OutcomeNames, Outcome::Updated, Outcome::Failed), "a name for each outcome, in its order");

bool ReadOutcome(std::string_view text, RunRecord& record)
{
    for (const auto& known : OutcomeNames)
        if (text == known.value) {
            record.outcome = known.key;
            return true;
        }
    return false;
}

bool ReadReason(std::string_view text, RunRecord& record)
{
    uint32_t value;
    if (!ReadNumber(text, 0xFFFF, value)) return false;
    record.reason = uint16_t(value);
    return true;
}

bool ReadAttempts(std::string_view text, RunRecord& record) { return ReadNumber(text, 0xFFFF, record.attempts); }

bool ReadExitCode(std::string_view text, RunRecord& record)
{
    uint32_t value;
    if (!ReadNumber(text, 0xFF, value)) return false;
    record.exitCode = uint8_t(value);
    return true;
}

struct FieldReader {
    const char* expected;  // what the field must be, for the reader of a refusal
    bool (*read)(std::string_view text, RunRecord& record);
};

// In the record's order, from the date on (the version is read first, apart).
const FieldReader FieldReaders[FieldCount - 1] = {
    {"a date YYYY-MM-DD", ReadDate},
    {"a time HH:MM:SS", ReadTime},
    {"a board id of four upper-case hex digits", ReadBoard},
    {"a flash size in KB", ReadFlashKb},
    {"block or mailbox", ReadPath},
    {"switches: a command line of printable characters", ReadSwitches},
    {"an image file name or -", ReadImageFile},
    {"a running version or -", ReadRunningVersion},
    {"an image version or -", ReadImageVersion},
    {"updated, refused, restored or failed", ReadOutcome},
    {"a message number", ReadReason},
    {"a number of attempts", ReadAttempts},
    {"an exit code from 0 to 255", ReadExitCode},
};

// The field as a refusal quotes it: short, and nothing a terminal would act on.
std::string Shown(std::string_view text)
{
    std::string shown = "\"";
    for (size_t i = 0; i < text.size() && i < ShownLimit; ++i) {
        char escaped[8];
        if (IsPrintable(text[i]) && text[i] != '"' && text[i] != '\\') shown += text[i];
        else {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(static_cast<unsigned char>(text[i])));
            shown += escaped;
        }
    }
    return shown + (text.size() > ShownLimit ? "\"..." : "\"");
}

}  // namespace

const char* OutcomeName(Outcome outcome) { return OutcomeNames[size_t(outcome)].value; }

std::string ReadRunRecord(std::string_view line, RunRecord& record)
{
    std::string_view fields[FieldCount];
    size_t count = 0;
    for (size_t start = 0;; ++count) {
        const size_t comma = line.find(',', start);
        if (count < FieldCount) fields[count] = line.substr(start, comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    ++count;
    if (fields[0] != RunRecordVersion)
        return "record version " + Shown(fields[0]) + " is not one this reader knows (" + RunRecordVersion + ")";
    if (count != FieldCount)
        return std::to_string(count) + " fields where a " + RunRecordVersion + " record has " +
               std::to_string(FieldCount);
    for (size_t i = 1; i < FieldCount; ++i)
        if (!FieldReaders[i - 1].read(fields[i], record))
            return "field " + std::to_string(i + 1) + " " + Shown(fields[i]) + " is not " +
                   FieldReaders[i - 1].expected;
    if (record.outcome == Outcome::Updated && record.reason != 0)
        return "an updated run with reason " + std::to_string(record.reason) + ", where an update has 0";
    if (record.outcome != Outcome::Updated && record.reason == 0)
        return std::string("a ") + OutcomeName(record.outcome) + " run without its reason";
    return "";
}

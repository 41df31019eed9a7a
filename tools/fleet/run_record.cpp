// The run record's fields, each read by its own rule from one table for each version.
#include "tools/fleet/run_record.h"

#include <cstdio>

// A const at namespace scope is private to its file unless declared extern first, so this
// definition needs the header's declaration. The value is the same constant that heads the first
// entry of Formats.
const char* const NewestRecordVersion = RunRecordVersion;

namespace {

// SwitchesLimit: DOS's command line.
enum : size_t {
    SwitchesLimit = 127,
    NameLimit = 12,
    VersionLimit = 8,
    ShownLimit = 24,
    // Sizes both the split in ReadRunRecord and the readers of RecordFormat, so it must be the
    // largest count among the versions; Q2 has 15 fields and Q1 14.
    MostFields = RunRecordFieldCount,
    IdentityLimit = 40,
    UuidLength = 36,
};

// Plain comparisons, free of the locale. A byte above 0x7F fails both tests whether char is signed
// or not, where isdigit would need a cast.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

// Decimal, without sign or blank, at most `most`.
bool ReadNumber(std::string_view text, uint32_t most, uint32_t& value)
{
    // Ten digits hold the largest uint32_t, 4294967295, and keep the 64-bit sum from overflowing;
    // the test against `most` comes after. Leading zeros pass, as the "09" of a date needs.
    // `value` is left alone on failure.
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
    // The caller must have checked the length: substr throws past the end, and would give a single
    // digit at the last character. `value` is compared only after ReadNumber has set it.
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

bool Unknown(std::string_view text) { return text == UnknownField; }

template <typename Key, uint16_t Count>
bool ReadWord(std::string_view text, const EnumEntry<Key, const char*> (&words)[Count], Key& value)
{
    for (const EnumEntry<Key, const char*>& entry : words) {
        if (text != entry.value) continue;
        value = entry.key;
        return true;
    }
    return false;
}

bool ReadDate(std::string_view text, RunRecord& record)
{
    uint32_t year;
    // The length is tested first because the dashes are read by position. The day may be 1 to 31
    // whatever the month.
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
    // "-" fails here by its length, which Q1 relies on: its table calls this reader directly,
    // while the newer ones go through ReadBoardOrUnknown.
    if (text.size() != 4) return false;
    for (char c : text)
        if (!IsDigit(c) && !(c >= 'A' && c <= 'F')) return false;
    record.board = text;
    return true;
}

bool ReadFlashKb(std::string_view text, RunRecord& record)
{
    uint32_t kb;
    // The bound is 4194304 KB, that is 4 GB. The number serves only as a check; the record keeps
    // the text, so FormatRunRecord gives it back as it was read.
    if (!ReadNumber(text, 4u << 20, kb)) return false;
    record.flashKb = text;
    return true;
}

bool ReadPath(std::string_view text, RunRecord& record)
{
    if (text != "block" && text != "mailbox") return false;
    record.path = text;
    return true;
}

// Q2 writes "-" where start-up had not learned the value yet.
bool ReadBoardOrUnknown(std::string_view text, RunRecord& record)
{
    if (!Unknown(text)) return ReadBoard(text, record);
    record.board = text;
    return true;
}

bool ReadFlashKbOrUnknown(std::string_view text, RunRecord& record)
{
    if (!Unknown(text)) return ReadFlashKb(text, record);
    record.flashKb = text;
    return true;
}

bool ReadPathOrUnknown(std::string_view text, RunRecord& record)
{
    if (!Unknown(text)) return ReadPath(text, record);
    record.path = text;
    return true;
}

// "-", or printable text without a comma (the split saw to that) of at most 40 characters.
bool IdentityText(std::string_view text)
{
    if (text.empty() || text.size() > IdentityLimit) return false;
    for (char c : text)
        if (!IsPrintable(c)) return false;
    return true;
}

bool ReadManufacturer(std::string_view text, RunRecord& record)
{
    // Stored before it is checked, as in the other identity readers, so a refused line leaves the
    // bad text in the record. ReadRunRecord's answer must be looked at before the record is used.
    record.manufacturer = text;
    return IdentityText(text);
}

bool ReadProduct(std::string_view text, RunRecord& record)
{
    record.product = text;
    return IdentityText(text);
}

bool ReadSerial(std::string_view text, RunRecord& record)
{
    record.serial = text;
    return IdentityText(text);
}

bool ReadBoardSerial(std::string_view text, RunRecord& record)
{
    record.boardSerial = text;
    return IdentityText(text);
}

// "-", or 8-4-4-4-12 upper-case hex digits.
bool ReadUuid(std::string_view text, RunRecord& record)
{
    record.uuid = text;
    if (Unknown(text)) return true;
    if (text.size() != UuidLength) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Counted from 0: 8 digits put the first dash at 8, and each group of 4 moves the next by
        // 5, to 13, 18 and 23; 12 digits then fill 24 to 35.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !(IsDigit(text[i]) || (text[i] >= 'A' && text[i] <= 'F'))) return false;
    }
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

// Q1 knew four of the outcomes.
bool ReadQ1Outcome(std::string_view text, RunRecord& record)
{
    // ReadWord must run first, as it sets the outcome tested after it. "declined" is found in the
    // shared table and then refused by the second test.
    return ReadWord(text, OutcomeWords, record.outcome) &&
           (record.outcome == OutcomeUpdated || record.outcome == OutcomeRefused || record.outcome == OutcomeRestored ||
            record.outcome == OutcomeFailed);
}

bool ReadOutcome(std::string_view text, RunRecord& record) { return ReadWord(text, OutcomeWords, record.outcome); }

bool ReadMessage(std::string_view text, RunRecord& record)
{
    uint32_t value;
    if (!ReadNumber(text, 0xFFFF, value)) return false;
    record.message = uint16_t(value);
    return true;
}

bool ReadReason(std::string_view text, RunRecord& record) { return ReadWord(text, ReasonWords, record.reason); }

bool ReadAttempts(std::string_view text, RunRecord& record) { return ReadNumber(text, 0xFFFF, record.attempts); }

bool ReadCmos(std::string_view text, RunRecord& record) { return ReadWord(text, CmosWords, record.cmos); }

bool ReadExitCode(std::string_view text, RunRecord& record)
{
    uint32_t value;
    if (!ReadNumber(text, 0xFF, value)) return false;
    record.exitCode = uint8_t(value);
    return true;
}

// `expected` completes a sentence in ReadRunRecord: a board of "12g4" gives: field 4 "12g4" is not
// a board id of four upper-case hex digits or -.
struct FieldReader {
    const char* expected;  // what the field must be, for the reader of a refusal
    bool (*read)(std::string_view text, RunRecord& record);
};

const FieldReader DateReader = {"a date YYYY-MM-DD", ReadDate};
const FieldReader TimeReader = {"a time HH:MM:SS", ReadTime};
const FieldReader SwitchesReader = {"switches: a command line of printable characters", ReadSwitches};
const FieldReader ImageFileReader = {"an image file name or -", ReadImageFile};
const FieldReader RunningReader = {"a running version or -", ReadRunningVersion};
const FieldReader ImageVersionReader = {"an image version or -", ReadImageVersion};
const FieldReader AttemptsReader = {"a number of attempts", ReadAttempts};
const FieldReader ExitReader = {"an exit code from 0 to 255", ReadExitCode};
const FieldReader BoardOrUnknownReader = {"a board id of four upper-case hex digits or -", ReadBoardOrUnknown};
const FieldReader FlashKbOrUnknownReader = {"a flash size in KB or -", ReadFlashKbOrUnknown};
const FieldReader PathOrUnknownReader = {"block, mailbox or -", ReadPathOrUnknown};
const FieldReader OutcomeReader = {"updated, refused, declined, restored, failed or none", ReadOutcome};
const FieldReader ReasonReader = {"a reason (tools/README.md) or -", ReadReason};
const FieldReader CmosReader = {"reset, failed or -", ReadCmos};
const char IdentityExpected[] = "printable text of at most 40 characters or -";

// Each version's fields in its order, from the date on (the version is read first, apart).
struct RecordFormat {
    const char* version;
    uint8_t fields;
    // Shorter versions leave the last entries null; ReadRunRecord stops at `fields` and so does
    // not reach them.
    FieldReader readers[MostFields - 1];
};

// Each list follows the order of the fields on the line, and FormatRunRecord writes the same order
// by hand, so the two must change together. `fields` counts the version too: Q2's 14 readers and
// the version make its 15. The readers above are copied in and so have to be defined first.
const RecordFormat Formats[] = {
    {RunRecordVersion,
     RunRecordFieldCount,
     {DateReader,
      TimeReader,
      BoardOrUnknownReader,
      FlashKbOrUnknownReader,
      PathOrUnknownReader,
      {IdentityExpected, ReadManufacturer},
      {IdentityExpected, ReadProduct},
      {IdentityExpected, ReadSerial},
      {"a UUID of upper-case hex digits 8-4-4-4-12 or -", ReadUuid},
      {IdentityExpected, ReadBoardSerial},
      SwitchesReader,
      ImageFileReader,
      RunningReader,
      ImageVersionReader,
      OutcomeReader,
      ReasonReader,
      AttemptsReader,
      CmosReader,
      ExitReader}},
    {"Q2",
     15,
     {DateReader, TimeReader, BoardOrUnknownReader, FlashKbOrUnknownReader, PathOrUnknownReader, SwitchesReader,
      ImageFileReader, RunningReader, ImageVersionReader, OutcomeReader, ReasonReader, AttemptsReader, CmosReader,
      ExitReader}},
    {"Q1",
     14,
     {DateReader,
      TimeReader,
      {"a board id of four upper-case hex digits", ReadBoard},
      {"a flash size in KB", ReadFlashKb},
      {"block or mailbox", ReadPath},
      SwitchesReader,
      ImageFileReader,
      RunningReader,
      ImageVersionReader,
      {"updated, refused, restored or failed", ReadQ1Outcome},
      {"a message number", ReadMessage},
      AttemptsReader,
      ExitReader}},
};

// The field as a refusal quotes it: short, and nothing a terminal would act on.
std::string Shown(std::string_view text)
{
    std::string shown = "\"";
    for (size_t i = 0; i < text.size() && i < ShownLimit; ++i) {
        char escaped[8];
        if (IsPrintable(text[i]) && text[i] != '"' && text[i] != '\\') shown += text[i];
        else {
            // Through unsigned char the byte 0xE9 shows as \xE9; a negative char would widen to
            // FFFFFFE9, too long for the buffer, and be cut.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(static_cast<unsigned char>(text[i])));
            shown += escaped;
        }
    }
    // The limit counts bytes of the field, not of the escaped text. The dots stand outside the
    // quotes, so they cannot be taken for part of the field.
    return shown + (text.size() > ShownLimit ? "\"..." : "\"");
}

// What the fields say together, once each is read.
std::string Inconsistency(const RunRecord& record)
{
    const char* outcome = OutcomeName(record.outcome);
    if (record.version == "Q1") {
        // An earlier Quorin wrote some refusals with 0, "no reason found": they still count.
        if (record.outcome == OutcomeUpdated && record.message != 0)
            return "an updated run with reason " + std::to_string(record.message) + ", where an update has 0";
        return "";
    }
    // This test and the next mirror each other: a reason is there exactly when the outcome calls
    // for one. Q1 has returned above, since its reason is a message number.
    if (OutcomeHasReason(record.outcome) && record.reason == ReasonNone)
        return std::string("a ") + outcome + " run without its reason";
    if (!OutcomeHasReason(record.outcome) && record.reason != ReasonNone)
        return std::string("a run of outcome ") + outcome + " with reason " + ReasonWords[record.reason].value +
               ", where it has none";
    return "";
}

}  // namespace

// Indexes by the enum value, so OutcomeWords must list the outcomes in the enum's order without a
// gap.
const char* OutcomeName(RunOutcome outcome) { return OutcomeWords[outcome].value; }

std::string ReadRunRecord(std::string_view line, RunRecord& record)
{
    std::string_view fields[MostFields];
    size_t count = 0;
    for (size_t start = 0;; ++count) {
        const size_t comma = line.find(',', start);
        // Fields past the array are counted but not stored, so a refusal can give the true number.
        // For the last field the length is huge and substr cuts it at the end of the line.
        if (count < MostFields) fields[count] = line.substr(start, comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The break skips the loop's own ++count, so the last field is added here: "a,b" leaves the
    // loop with 1 and counts 2. An empty line still counts one empty field.
    ++count;
    const RecordFormat* format = nullptr;
    for (const RecordFormat& known : Formats)
        if (fields[0] == known.version) format = &known;
    if (format == nullptr)
        return "record version " + Shown(fields[0]) + " is not one this reader knows (" + RunRecordVersion +
               ", Q2 or Q1)";
    if (count != format->fields)
        return std::to_string(count) + " fields where a " + format->version + " record has " +
               std::to_string(format->fields);
    // Up to here a refusal leaves the caller's record untouched. The reset restores the defaults,
    // which is all that Q1 and Q2 records have for the fields they lack.
    record = RunRecord{};
    record.version = format->version;
    // Reader i - 1 belongs to field i, since field 0 is the version. The message counts from 1, so
    // the date is field 2. The first field that fails ends the reading.
    for (size_t i = 1; i < format->fields; ++i)
        if (!format->readers[i - 1].read(fields[i], record))
            return "field " + std::to_string(i + 1) + " " + Shown(fields[i]) + " is not " +
                   format->readers[i - 1].expected;
    return Inconsistency(record);
}

std::string FormatRunRecord(const RunRecord& r)
{
    std::string line = r.version + "," + r.date + "," + r.time + "," + r.board + "," + r.flashKb + "," + r.path + ",";
    // Only the newest version has the five identity fields; written for a Q1 or Q2 record, they
    // would give a line with too many fields for its version.
    if (r.version == RunRecordVersion)
        line += r.manufacturer + "," + r.product + "," + r.serial + "," + r.uuid + "," + r.boardSerial + ",";
    line += r.switches + "," + r.imageFile + "," + r.runningVersion + "," + r.imageVersion + "," +
            OutcomeName(r.outcome) + ",";
    // Q1 puts the message number where later versions have the reason word, and has no CMOS field.
    if (r.version == "Q1")
        return line + std::to_string(r.message) + "," + std::to_string(r.attempts) + "," + std::to_string(r.exitCode);
    return line + ReasonWords[r.reason].value + "," + std::to_string(r.attempts) + "," + CmosWords[r.cmos].value + "," +
           std::to_string(r.exitCode);
}

// One line of a run record file, the line Quorin appends to the file QUORINLOG names at the end of
// every run. Read strictly: a line that is not exactly a record is refused with why, never guessed at.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

enum class Outcome : uint8_t { Updated, Refused, Restored, Failed };

struct RunRecord {
    std::string date;   // YYYY-MM-DD
    std::string time;   // HH:MM:SS
    std::string board;  // four upper-case hex digits
    uint32_t flashKb = 0;
    std::string path;            // "block" or "mailbox"
    std::string switches;        // as given, upper-cased; "" for the full-screen run
    std::string imageFile;       // "-" when none was read
    std::string runningVersion;  // "-" when unknown
    std::string imageVersion;    // "-" when unknown
    Outcome outcome = Outcome::Updated;
    uint16_t reason = 0;  // message number; 0 for an update
    uint32_t attempts = 0;
    uint8_t exitCode = 0;
};

// The one version this reader knows, the record's first field.
extern const char RunRecordVersion[];  // "Q1"

// "" when `line` (without its line end) is a record, else why it is not one.
std::string ReadRunRecord(std::string_view line, RunRecord& record);

// "updated", "refused", "restored", "failed".
const char* OutcomeName(Outcome outcome);

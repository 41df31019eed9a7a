// One line of a run record file, the line Quorin appends to the file QUORINLOG names at the end of
// every run. Read strictly: a line that is not exactly a record is refused with why, never guessed at.
// It reads the format Quorin writes now (base/run_record_format.h), and Q2 and Q1, those of earlier
// Quorins.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "base/run_record_format.h"

struct RunRecord {
    std::string version;  // "Q2" or "Q1"
    std::string date;     // YYYY-MM-DD
    std::string time;     // HH:MM:SS
    std::string board;    // four upper-case hex digits, or "-"
    std::string flashKb;  // decimal, or "-"
    std::string path;     // "block", "mailbox", or "-"
    // The machine as its SMBIOS tables name it; "-" when they do not (and in Q2 and Q1 records).
    std::string manufacturer = UnknownField, product = UnknownField, serial = UnknownField, uuid = UnknownField,
                boardSerial = UnknownField;
    std::string switches;        // as given, upper-cased; "" for the full-screen run
    std::string imageFile;       // "-" when none was read
    std::string runningVersion;  // "-" when unknown
    std::string imageVersion;    // "-" when unknown
    RunOutcome outcome = OutcomeUpdated;
    RunReason reason = ReasonNone;  // Q2's
    uint16_t message = 0;           // Q1's reason: the number of the message that said why, 0 for none
    uint32_t attempts = 0;
    CmosResult cmos = CmosNotAsked;  // Q1 does not say
    uint8_t exitCode = 0;
};

// The newest version this reader knows, the record's first field.
extern const char* const NewestRecordVersion;

// "" when `line` (without its line end) is a record, else why it is not one.
std::string ReadRunRecord(std::string_view line, RunRecord& record);
// The line as Quorin wrote it, without its line end: what the reader read, field for field.
std::string FormatRunRecord(const RunRecord& record);

// "updated", "refused", ...
const char* OutcomeName(RunOutcome outcome);

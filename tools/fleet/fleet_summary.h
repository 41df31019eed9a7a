// The run records of a fleet, gathered: counts per board and image version, and the machines that
// need a hand, each by its record's file and line.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fleet/needs_a_hand.h"
#include "tools/fleet/run_record.h"

// The refused or declined runs of one reason.
struct ReasonCount {
    RunOutcome outcome;
    std::string label;  // the reason as the record names it
    std::string text;   // what it says
    bool byRule;        // refused by a rule of the image: nobody needs to go
    uint32_t runs = 0;
};

struct BoardVersionCounts {
    std::string board, imageVersion;
    uint32_t runs = 0, updated = 0, refused = 0, declined = 0, restored = 0, failed = 0, none = 0;
    uint32_t cmosResetFailed = 0;      // whatever the update did
    std::vector<ReasonCount> reasons;  // of the refused, then of the declined runs, by label
};

struct HandNeeded {
    std::string file;
    uint32_t line;
    Severity severity;
    RunRecord record;
};

struct FleetSummary {
    uint32_t files = 0, records = 0, unreadableLines = 0;
    std::vector<BoardVersionCounts> groups;  // by board, then image version
    std::vector<HandNeeded> hands;           // worst first, then in the order read
};

class FleetCollector {
public:
    // Reads every line of one record file's bytes; each line it cannot read is added to `problems`
    // as "FILE:LINE: why" and skipped.
    void AddFile(const std::string& file, std::string_view bytes, std::vector<std::string>& problems);
    FleetSummary Finish();

private:
    void AddRecord(const std::string& file, uint32_t line, const RunRecord& record);

    FleetSummary summary_;
    std::map<std::pair<std::string, std::string>, BoardVersionCounts> groups_;
    std::map<std::pair<std::string, std::string>, std::map<std::pair<RunOutcome, std::string>, ReasonCount>> reasons_;
};

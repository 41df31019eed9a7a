// Fuzz target: a run record file as quorin-fleet reads it, line by line, into the fleet's counts.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tools/fleet/fleet_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FleetCollector collector;
    std::vector<std::string> problems;
    collector.AddFile("F.LOG", bytes, problems);
    const FleetSummary summary = collector.Finish();

    size_t lines = 0;
    for (char c : bytes) lines += c == '\n';
    Require(summary.records + summary.unreadableLines <= lines + 1, "at most one verdict a line");
    Require(problems.size() == summary.unreadableLines, "each line not read is named");
    for (const std::string& problem : problems) Require(problem.rfind("F.LOG:", 0) == 0, "a problem names the file");
    uint32_t runs = 0;
    for (const BoardVersionCounts& group : summary.groups) {
        const uint32_t outcomes =
            group.updated + group.refused + group.declined + group.restored + group.failed + group.none;
        Require(outcomes == group.runs, "every run of a group is counted once");
        uint32_t byReason = 0;
        for (const ReasonCount& reason : group.reasons) {
            Require(!reason.label.empty() && reason.label != "-", "a refusal or a no has its reason");
            byReason += reason.runs;
        }
        Require(byReason == group.refused + group.declined, "every refusal and no is counted by its reason");
        Require(group.cmosResetFailed <= group.runs, "a refused CMOS reset belongs to a run");
        runs += group.runs;
    }
    Require(runs == summary.records, "every record is in a group");
    Require(summary.hands.size() <= summary.records, "a machine needs a hand at most once a record");
    for (size_t i = 1; i < summary.hands.size(); ++i)
        Require(summary.hands[i - 1].severity <= summary.hands[i].severity, "worst first");
    return 0;
}

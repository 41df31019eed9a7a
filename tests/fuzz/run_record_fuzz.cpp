// Fuzz target: a run record file as quorin-fleet reads it, line by line, into the fleet's counts.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tools/fleet/fleet_summary.h"

// Feeds the input to a FleetCollector as one file and checks that the finished summary adds up.
// The same records are counted along several paths: by board and version group, by outcome and
// reason, by machine, and by board. Each path must come to the same total, so a record lost or
// counted twice on one of them shows as a difference. The orderings and the indexes that link the
// lists are checked along the way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FleetCollector collector;
    std::vector<std::string> problems;
    collector.AddFile("F.LOG", bytes, problems);
    const FleetSummary summary = collector.Finish();

    size_t lines = 0;
    for (char c : bytes) lines += c == '\n';
    // The extra one is for a last line without a newline: "a\nb" has one newline but two lines. It
    // is an upper bound, so lines may also pass without a verdict.
    Require(summary.records + summary.unreadableLines <= lines + 1, "at most one verdict a line");
    Require(problems.size() == summary.unreadableLines, "each line not read is named");
    for (const std::string& problem : problems) Require(problem.rfind("F.LOG:", 0) == 0, "a problem names the file");
    uint32_t runs = 0;
    for (const BoardVersionCounts& group : summary.groups) {
        const uint32_t outcomes =
            group.updated + group.refused + group.declined + group.restored + group.failed + group.none;
        Require(outcomes == group.runs, "every run of a group is counted once");
        uint32_t byReason = 0;
        // Only refused and declined runs carry a reason; with 2 refused and 1 declined, the
        // reasons must add up to 3.
        for (const ReasonCount& reason : group.reasons) {
            Require(!reason.label.empty() && reason.label != "-", "a refusal or a no has its reason");
            byReason += reason.runs;
        }
        Require(byReason == group.refused + group.declined, "every refusal and no is counted by its reason");
        Require(group.cmosResetFailed <= group.runs, "a refused CMOS reset belongs to a run");
        runs += group.runs;
    }
    Require(runs == summary.records, "every record is in a group");
    Require(summary.hands.size() <= summary.unnamedRuns, "a run naming no machine needs a hand at most once");
    // A smaller severity value is the worse one, so the values may stay equal or rise along the
    // list. Starting at 1 lets lists of no entry or one pass.
    for (size_t i = 1; i < summary.hands.size(); ++i)
        Require(summary.hands[i - 1].severity <= summary.hands[i].severity, "worst first");

    size_t named = 0;
    for (const MachineSummary& machine : summary.machines) {
        // Tested before the calls below look up the machine's latest run, which needs a run to
        // exist and its index to be in range.
        Require(machine.runCount != 0 && machine.latest < summary.runs.size(), "a machine has its latest run");
        const RunRecord latest = summary.Latest(machine);
        for (const RunBrief& run : summary.RunsOf(machine)) {
            Require(run.when <= summary.LatestRun(machine).when, "no run of a machine is later than its latest");
            const RunRecord record = summary.Record(machine, run);
            Require(record.date + record.time <= latest.date + latest.time,
                    "the latest by the record's own date and time");
        }
        size_t listed = 0;
        // Compares addresses, not contents, since two runs may hold equal values. The count is 1
        // only if LatestRun refers to an element of the very range that RunsOf walks.
        for (const RunBrief& run : summary.RunsOf(machine)) listed += &run == &summary.LatestRun(machine) ? 1 : 0;
        Require(listed == 1, "its latest run is among its runs");
        named += machine.runCount;
    }
    Require(named == summary.runs.size(), "the machines' runs are all the named runs");
    // Named and unnamed runs split the records between them: 7 records with 2 unnamed leave 5 for
    // the machines.
    Require(named + summary.unnamedRuns == summary.records, "every record is a machine's or counted by run");
    uint32_t machines = 0;
    for (const BoardMachines& board : summary.boards) {
        // The first comparison guards the subtraction in the second. A board with 5 machines and 2
        // on the target must list 3 as not yet there.
        Require(board.onTarget <= board.machines && board.notYet.size() == board.machines - board.onTarget,
                "each machine of a board is on the target or not yet");
        for (size_t index : board.notYet) Require(!summary.machines[index].onTarget, "not yet means not on it");
        machines += board.machines;
    }
    Require(machines == summary.machines.size(), "every machine is counted under one board");
    // The list holds indexes into summary.machines, so the severities are fetched through it; the
    // machines themselves need not be in this order.
    for (size_t i = 1; i < summary.machinesNeedingAHand.size(); ++i)
        Require(summary.machines[summary.machinesNeedingAHand[i - 1]].severity <=
                    summary.machines[summary.machinesNeedingAHand[i]].severity,
                "worst machine first");
    return 0;
}

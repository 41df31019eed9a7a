// The run records of a fleet, gathered: each machine by the name its firmware gives it (UUID, else
// system serial, else board serial) with the version it runs now and whether that is the target;
// counts per board; the machines that need a hand, each with every record of it; and the runs that
// name no machine (records of earlier Quorins, or firmware without tables), counted by run.
#pragma once

#include <stdint.h>

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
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

// What the reports show of one run of a machine, kept small (a million runs are read): a record is
// not kept whole once the machine is known, only this, and the machine's names from its latest.
struct RunBrief {
    uint64_t when;            // date and time as the number YYYYMMDDhhmmss
    uint32_t file;            // of FleetSummary::fileNames
    uint32_t line;            // from 1
    uint32_t running, image;  // versions, of FleetSummary::versions
    uint16_t message;         // Q1's reason
    bool q1;                  // a Q1 record: its reason is the message
    RunOutcome outcome;
    RunReason reason;
    CmosResult cmos;
    Severity severity;
    uint32_t next;  // the machine's next run in FleetSummary::runs, as read; 0 after its last
};

// One machine: every record of it, and what the latest says.
struct MachineSummary {
    std::string name;                    // "uuid ...", "serial ..." or "board serial ...": what tells it apart
    uint32_t firstRun = 0, lastRun = 0;  // its records in FleetSummary::runs, linked by `next`
    uint32_t runCount = 0;
    uint32_t latest = 0;  // its run latest by date and time, in FleetSummary::runs
    std::string board;    // of its latest run
    std::string names;    // its latest run's manufacturer, product, serial, UUID, board serial, apart by commas
    std::string version = UnknownField;  // what it runs now, by the latest record that says: "-" unknown
    uint64_t versionWhen = 0;            // when that record was written
    bool onTarget = false;               // runs the target or a newer version
    Severity severity = Severity::Fine;  // of its latest run
};

// A run's date and time as the record wrote them.
struct RunTime {
    char date[11], time[9];  // YYYY-MM-DD, HH:MM:SS
};
RunTime TimeOf(const RunBrief& run);

// A machine's runs in the order read, as a list.
class RunRange {
public:
    class Iterator {
    public:
        Iterator(const std::vector<RunBrief>& runs, uint32_t at) : runs_(&runs), at_(at) {}
        const RunBrief& operator*() const { return (*runs_)[at_ - 1]; }
        Iterator& operator++()
        {
            at_ = (*runs_)[at_ - 1].next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        const std::vector<RunBrief>* runs_;
        uint32_t at_;  // 1 + the index, 0 past the last
    };
    RunRange(const std::vector<RunBrief>& runs, uint32_t first) : runs_(runs), first_(first) {}
    Iterator begin() const { return {runs_, first_ + 1}; }
    Iterator end() const { return {runs_, 0}; }

private:
    const std::vector<RunBrief>& runs_;
    uint32_t first_;
};

// A run that names no machine and needs a hand, whole.
struct HandNeeded {
    std::string file;
    uint32_t line;
    Severity severity;
    RunRecord record;
};

struct BoardMachines {
    std::string board;
    std::string target;  // the version its machines should run: "-" none known
    uint32_t machines = 0, onTarget = 0;
    std::vector<size_t> notYet;  // the machines of the board not on the target, by name (of machines)
};

struct FleetSummary {
    uint32_t files = 0, records = 0, unreadableLines = 0;
    uint32_t unnamedRuns = 0;                  // records that name no machine
    std::string target;                        // what --target named; "": each board's newest image
    std::vector<BoardVersionCounts> groups;    // runs by board, then image version: every record
    std::deque<MachineSummary> machines;       // as first read
    std::vector<uint32_t> byName;              // the machines, by name
    std::vector<RunBrief> runs;                // of the machines, as read
    std::vector<BoardMachines> boards;         // by board of each machine's latest record
    std::vector<size_t> machinesNeedingAHand;  // of machines: worst first, then by name
    std::vector<HandNeeded> hands;             // runs naming no machine that need a hand, worst first
    std::vector<std::string> fileNames;
    std::vector<std::string> versions;  // each version the records name, once

    // No machine needs a hand, and every machine that tried the update is on the target.
    bool AllWell() const;
    // A machine's run as a record: the machine's names (from its latest run), the date and time, the
    // versions, the outcome, its reason and the CMOS reset; the rest as a run that never learned it.
    RunRecord Record(const MachineSummary& machine, const RunBrief& run) const;
    RunRange RunsOf(const MachineSummary& machine) const { return {runs, machine.firstRun}; }
    const RunBrief& LatestRun(const MachineSummary& machine) const { return runs[machine.latest]; }
    RunRecord Latest(const MachineSummary& machine) const { return Record(machine, LatestRun(machine)); }
    // "FILE:LINE"
    std::string Where(const RunBrief& run) const;
};

class FleetCollector {
public:
    // Reads every line of one record file's bytes; each line it cannot read is added to `problems`
    // as "FILE:LINE: why" and skipped.
    void AddFile(const std::string& file, std::string_view bytes, std::vector<std::string>& problems);
    // `target`: the version every machine should run; "" takes each board's newest image version in
    // its records (boards of one fleet run BIOS lines of their own).
    FleetSummary Finish(const std::string& target = "");

private:
    void AddRecord(const std::string& file, uint32_t line, const RunRecord& record);
    uint32_t VersionIndex(const std::string& version);

    FleetSummary summary_;
    uint32_t FindMachine(const std::string& name);

    std::string name_, names_;  // the record's, kept to spare allocations a record
    // Open addressing: a slot holds a name's hash and 1 + its index in machines, or 0 when free.
    struct Slot {
        uint32_t hash, machine;
    };
    std::vector<Slot> slots_;
    void Place(Slot held);
    std::unordered_map<std::string, uint32_t> versionIndex_;
    uint32_t lastVersion_ = 0;  // most records name the versions the one before named
    std::map<std::pair<std::string, std::string>, BoardVersionCounts> groups_;
    std::map<std::pair<std::string, std::string>, std::map<std::pair<RunOutcome, std::string>, ReasonCount>> reasons_;
};

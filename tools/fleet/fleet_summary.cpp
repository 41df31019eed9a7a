// Gathering the records: line by line, file by file, into counts and the list of machines.
#include "tools/fleet/fleet_summary.h"

#include <algorithm>
#include <cstdio>

#include "tools/fleet/fleet_report.h"

namespace {

// Turns record files into one FleetSummary. AddFile splits the bytes into lines and hands each
// readable record to AddRecord, which counts it under its board and image version and, if it names
// a machine, links a short form of it into that machine's list of runs. Finish then works out the
// targets, judges each machine against its board's and sorts the lists. Machines, runs, files and
// versions refer to each other by index, so those lists only grow and are never reordered. Finish
// comes last and once, as it moves the summary out.
const char DosEndOfFile = '\x1A';  // a DOS editor may leave it after the last line

// What tells a machine apart: its UUID, else its system serial, else its board serial; "" none.
void MachineName(const RunRecord& r, std::string& name)
{
    name.clear();
    // The prefix keeps a system serial from matching another machine's board serial of the same
    // text.
    if (r.uuid != UnknownField) name.append("uuid ").append(r.uuid);
    else if (r.serial != UnknownField) name.append("serial ").append(r.serial);
    else if (r.boardSerial != UnknownField) name.append("board serial ").append(r.boardSerial);
}

// YYYY-MM-DD and HH:MM:SS, as the reader has checked them, into one number that orders as they do.
uint64_t When(const RunRecord& r)
{
    // Only the digits count: 2024-03-05 and 14:07:09 give 20240305140709.
    uint64_t when = 0;
    for (const std::string* part : {&r.date, &r.time})
        for (char c : *part)
            if (c >= '0' && c <= '9') when = when * 10 + uint64_t(c - '0');
    return when;
}

// "0F.20" as two hex numbers.
bool HexVersion(const std::string& v, unsigned& major, unsigned& minor)
{
    // The %c is there to fail: "0F.20" fills two values, 15 and 32, while "0F.20-1" fills a third
    // and is turned down.
    char after = 0;
    return std::sscanf(v.c_str(), "%x.%x%c", &major, &minor, &after) == 2;
}

// A version that is not two hex numbers compares as text after those that are.
bool NewerVersion(const std::string& a, const std::string& b)
{
    unsigned am = 0, an = 0, bm = 0, bn = 0;
    const bool aHex = HexVersion(a, am, an);
    const bool bHex = HexVersion(b, bm, bn);
    if (aHex != bHex) return aHex;
    // Compared as numbers, 0F.20 is newer than F.3, since 15 equals 15 and 32 is more than 3.
    if (aHex && (am != bm || an != bn)) return am != bm ? am > bm : an > bn;
    // Also reached by two spellings of the same numbers, such as F.20 and 0F.20, so that different
    // texts still have a fixed order.
    return a > b;
}

// A machine already past the target needs nothing (the image would refuse it as older); only
// versions that compare as numbers count as past.
bool AtOrPast(const std::string& version, const std::string& target)
{
    unsigned vm = 0, vn = 0, tm = 0, tn = 0;
    // Equal text is enough, so a version that is not two hex numbers can still be on target.
    if (version == target) return true;
    // Both must be hex, because NewerVersion puts any hex version above any other text.
    return HexVersion(version, vm, vn) && HexVersion(target, tm, tn) && NewerVersion(version, target);
}

// What the machine runs by a record: the image after an update, else what was running, if known.
const std::string& VersionAfter(const RunRecord& r)
{
    return r.outcome == OutcomeUpdated ? r.imageVersion : r.runningVersion;
}

}  // namespace

bool FleetSummary::AllWell() const
{
    for (const MachineSummary& machine : machines) {
        if (machine.severity != Severity::Fine) return false;
        if (machine.onTarget) continue;
        // A machine that only ever had its CMOS reset never tried the update.
        for (const RunBrief& run : RunsOf(machine))
            if (run.outcome != OutcomeNoUpdate) return false;
    }
    // Runs that name no machine are in no machine's list, so those needing a hand are checked
    // here.
    return hands.empty();
}

RunTime TimeOf(const RunBrief& run)
{
    // Undoes When. Padding to 14 digits keeps the year, month and the rest at fixed places; 21
    // bytes hold the longest 64-bit number and its end.
    char digits[21];
    std::snprintf(digits, sizeof digits, "%014llu", static_cast<unsigned long long>(run.when));
    RunTime time;
    std::snprintf(time.date, sizeof time.date, "%.4s-%.2s-%.2s", digits, digits + 4, digits + 6);
    std::snprintf(time.time, sizeof time.time, "%.2s:%.2s:%.2s", digits + 8, digits + 10, digits + 12);
    return time;
}

RunRecord FleetSummary::Record(const MachineSummary& machine, const RunBrief& run) const
{
    RunRecord r;
    r.version = run.q1 ? "Q1" : RunRecordVersion;
    const RunTime time = TimeOf(run);
    r.date = time.date;
    r.time = time.time;
    r.board = machine.board;
    // RunBrief does not keep these three, so they read as unknown.
    r.flashKb = r.path = r.imageFile = UnknownField;
    size_t start = 0;
    // The same five names in the same order as AddRecord joins them. The split counts on its four
    // commas, so a name must not hold one itself.
    for (std::string* field : {&r.manufacturer, &r.product, &r.serial, &r.uuid, &r.boardSerial}) {
        // The last name has no comma after it; find then gives npos and the minimum ends it at the
        // end of the text.
        const size_t end = std::min(machine.names.find(',', start), machine.names.size());
        field->assign(machine.names, start, end - start);
        start = end + 1;
    }
    r.runningVersion = versions[run.running];
    r.imageVersion = versions[run.image];
    r.outcome = run.outcome;
    r.reason = run.reason;
    r.message = run.message;
    r.cmos = run.cmos;
    return r;
}

std::string FleetSummary::Where(const RunBrief& run) const
{
    return fileNames[run.file] + ":" + std::to_string(run.line);
}

void FleetCollector::AddFile(const std::string& file, std::string_view bytes, std::vector<std::string>& problems)
{
    ++summary_.files;
    // AddRecord takes the last name in this list as the file of the run, so it must be added
    // before any line is read.
    summary_.fileNames.push_back(file);
    uint32_t number = 0;
    RunRecord record;
    for (size_t start = 0; start < bytes.size();) {
        ++number;
        const size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? bytes.size() : end + 1;
        // A last line without a line end is reported and not read, even if it looks whole; only a
        // lone end-of-file mark passes silently.
        if (end == std::string_view::npos) {
            if (line == std::string_view(&DosEndOfFile, 1)) break;
            problems.push_back(file + ":" + std::to_string(number) + ": no line end: the record may be cut short");
            ++summary_.unreadableLines;
            break;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are skipped but counted, so reported line numbers match the file.
        if (line.empty()) continue;
        const std::string why = ReadRunRecord(line, record);
        if (!why.empty()) {
            problems.push_back(file + ":" + std::to_string(number) + ": " + why);
            ++summary_.unreadableLines;
            continue;
        }
        AddRecord(file, number, record);
    }
}

uint32_t FleetCollector::VersionIndex(const std::string& version)
{
    // The size check covers the first call, when the list is still empty and lastVersion_ is 0.
    if (lastVersion_ < summary_.versions.size() && summary_.versions[lastVersion_] == version) return lastVersion_;
    // The index offered is the one the version gets if it is new; a known version keeps its own.
    const auto [found, added] = versionIndex_.try_emplace(version, uint32_t(summary_.versions.size()));
    if (added) summary_.versions.push_back(version);
    return lastVersion_ = found->second;
}

uint32_t FleetCollector::FindMachine(const std::string& name)
{
    const uint32_t hash = uint32_t(std::hash<std::string>()(name));
    // The slot count is 0 or a power of two, so the mask wraps a search round the table. With no
    // slots the mask is meaningless, and the loop tests for that before it reads one.
    const size_t mask = slots_.size() - 1;
    // Searches from the hash's own slot to the first free one. Comparing hashes first spares most
    // name comparisons.
    for (size_t slot = hash & mask; !slots_.empty() && slots_[slot].machine != 0; slot = (slot + 1) & mask)
        if (slots_[slot].hash == hash && summary_.machines[slots_[slot].machine - 1].name == name)
            return slots_[slot].machine - 1;
    // A new machine; the slots at most half full, so that a search ends soon.
    summary_.machines.emplace_back().name = name;
    // Taken after the machine is added, so this is 1 + its index, as a slot holds it; the caller
    // gets the plain index.
    const uint32_t index = uint32_t(summary_.machines.size());
    std::vector<Slot> slots = std::move(slots_);
    // The first machine makes 1024 slots, and the 513th doubles them to 2048.
    if (2 * summary_.machines.size() > slots.size()) {
        slots_.assign(std::max<size_t>(1024, 2 * slots.size()), Slot{0, 0});
        // A new size changes the mask, so each held slot must find its place again; its stored
        // hash saves hashing the name.
        for (const Slot& held : slots)
            if (held.machine != 0) Place(held);
    } else {
        slots_ = std::move(slots);
    }
    Place({hash, index});
    return index - 1;
}

void FleetCollector::Place(Slot held)
{
    // Needs at least one free slot, or the search would not end, and does not look for duplicates:
    // FindMachine calls it for a new machine only after its search has failed.
    const size_t mask = slots_.size() - 1;
    size_t slot = held.hash & mask;
    while (slots_[slot].machine != 0) slot = (slot + 1) & mask;
    slots_[slot] = held;
}

void FleetCollector::AddRecord(const std::string& file, uint32_t line, const RunRecord& record)
{
    ++summary_.records;
    const std::pair<std::string, std::string> group = {record.board, record.imageVersion};
    BoardVersionCounts& counts = groups_[group];
    ++counts.runs;
    switch (record.outcome) {
    case OutcomeUpdated: ++counts.updated; break;
    case OutcomeRefused: ++counts.refused; break;
    case OutcomeDeclined: ++counts.declined; break;
    case OutcomeRestored: ++counts.restored; break;
    case OutcomeFailed: ++counts.failed; break;
    case OutcomeNoUpdate: ++counts.none; break;
    }
    if (record.cmos == CmosResetFailed) ++counts.cmosResetFailed;
    if (record.outcome == OutcomeRefused || record.outcome == OutcomeDeclined) {
        const std::string label = ReasonLabel(record);
        ReasonCount& reason = reasons_[group][{record.outcome, label}];
        // The old count is read before the entry is replaced; a new entry starts from 0.
        reason = ReasonCount{record.outcome, label, ReasonText(record), RefusedByARule(record), reason.runs + 1};
    }
    const Severity severity = SeverityOf(record);
    MachineName(record, name_);
    // Such a run is already in the counts above. It is kept whole only if it needs a hand, as no
    // machine will list it.
    if (name_.empty()) {
        ++summary_.unnamedRuns;
        if (severity != Severity::Fine) summary_.hands.push_back({file, line, severity, record});
        return;
    }
    const uint32_t index = FindMachine(name_);
    MachineSummary& machine = summary_.machines[index];
    const uint32_t at = uint32_t(summary_.runs.size());
    summary_.runs.push_back({When(record), uint32_t(summary_.fileNames.size() - 1), line,
                             VersionIndex(record.runningVersion), VersionIndex(record.imageVersion), record.message,
                             record.version == "Q1", record.outcome, record.reason, record.cmos, severity, 0});
    const RunBrief& run = summary_.runs.back();
    // `next` holds 1 + an index so that 0 can end the list, while firstRun and lastRun are plain
    // indexes. Runs 4 and 9 of one machine give firstRun 4, next 10 in run 4, and lastRun 9.
    if (machine.runCount++ == 0) machine.firstRun = at;
    else summary_.runs[machine.lastRun].next = at + 1;
    machine.lastRun = at;
    // Files may come in any order, so time decides, and of two equal times the one read later
    // wins. A new machine's `latest` is still 0, which may be another machine's run, hence the
    // test of the count.
    if (machine.runCount == 1 || run.when >= summary_.runs[machine.latest].when) {
        machine.latest = at;
        machine.board = record.board;
        names_.clear();
        names_.append(record.manufacturer).append(",").append(record.product).append(",").append(record.serial);
        names_.append(",").append(record.uuid).append(",").append(record.boardSerial);
        machine.names = names_;
    }
    const std::string& version = VersionAfter(record);
    // Tracked apart from `latest`: a later run that does not know the version leaves the last
    // known one standing.
    if (version != UnknownField && (machine.version == UnknownField || run.when >= machine.versionWhen)) {
        machine.version = version;
        machine.versionWhen = run.when;
    }
}

FleetSummary FleetCollector::Finish(const std::string& target)
{
    summary_.target = target;
    std::map<std::string, BoardMachines> boards;
    // Without a given target, a board's target is the newest image version any of its runs names,
    // whatever the outcome. This must be done for all groups before a machine is judged.
    for (const auto& [key, counts] : groups_) {
        const auto& [board, version] = key;
        std::string& newest = boards[board].target;
        if (!target.empty()) newest = target;
        else if (version != UnknownField && (newest.empty() || NewerVersion(version, newest))) newest = version;
    }
    slots_ = {};
    versionIndex_.clear();
    std::deque<MachineSummary>& machines = summary_.machines;
    summary_.byName.resize(machines.size());
    // Sorting indexes leaves the machines where they are, so indexes to them stay valid.
    for (uint32_t index = 0; index < machines.size(); ++index) summary_.byName[index] = index;
    std::sort(summary_.byName.begin(), summary_.byName.end(),
              [&machines](uint32_t a, uint32_t b) { return machines[a].name < machines[b].name; });
    // Going by name puts notYet and machinesNeedingAHand in name order without sorting them for
    // it.
    for (uint32_t index : summary_.byName) {
        MachineSummary& machine = machines[index];
        machine.severity = summary_.runs[machine.latest].severity;
        // A machine counts once, under the board of its latest run, even if earlier runs named
        // another.
        BoardMachines& board = boards[machine.board];
        machine.onTarget =
            machine.version != UnknownField && !board.target.empty() && AtOrPast(machine.version, board.target);
        ++board.machines;
        if (machine.onTarget) ++board.onTarget;
        else board.notYet.push_back(index);
        if (machine.severity != Severity::Fine) summary_.machinesNeedingAHand.push_back(index);
    }
    for (auto& [name, board] : boards) {
        if (board.machines == 0) continue;  // its runs name no machine
        board.board = name;
        // Set only now, because the loop above takes an empty target as none known.
        if (board.target.empty()) board.target = UnknownField;
        summary_.boards.push_back(std::move(board));
    }
    // A stable sort, so machines of equal severity stay in name order.
    std::stable_sort(summary_.machinesNeedingAHand.begin(), summary_.machinesNeedingAHand.end(),
                     [&machines](size_t a, size_t b) { return machines[a].severity < machines[b].severity; });
    for (auto& [key, counts] : groups_) {
        counts.board = key.first;
        counts.imageVersion = key.second;
        // A group without refused or declined runs gets an empty entry here and so no reasons.
        for (auto& [outcomeAndLabel, reason] : reasons_[key]) counts.reasons.push_back(std::move(reason));
        summary_.groups.push_back(std::move(counts));
    }
    groups_.clear();
    reasons_.clear();
    // Stable again: runs of equal severity stay in the order read.
    std::stable_sort(summary_.hands.begin(), summary_.hands.end(),
                     [](const HandNeeded& a, const HandNeeded& b) { return a.severity < b.severity; });
    return std::move(summary_);
}

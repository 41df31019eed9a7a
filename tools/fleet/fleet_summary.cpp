// Gathering the records: line by line, file by file, into counts and the list of machines.
#include "tools/fleet/fleet_summary.h"

#include <algorithm>

#include "tools/fleet/fleet_report.h"

namespace {

const char DosEndOfFile = '\x1A';  // a DOS editor may leave it after the last line

}  // namespace

void FleetCollector::AddFile(const std::string& file, std::string_view bytes, std::vector<std::string>& problems)
{
    ++summary_.files;
    uint32_t number = 0;
    RunRecord record;
    for (size_t start = 0; start < bytes.size();) {
        ++number;
        const size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            if (line == std::string_view(&DosEndOfFile, 1)) break;
            problems.push_back(file + ":" + std::to_string(number) + ": no line end: the record may be cut short");
            ++summary_.unreadableLines;
            break;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
        reason = ReasonCount{record.outcome, label, ReasonText(record), RefusedByARule(record), reason.runs + 1};
    }
    const Severity severity = SeverityOf(record);
    if (severity != Severity::Fine) summary_.hands.push_back({file, line, severity, record});
}

FleetSummary FleetCollector::Finish()
{
    for (auto& [key, counts] : groups_) {
        counts.board = key.first;
        counts.imageVersion = key.second;
        for (auto& [outcomeAndLabel, reason] : reasons_[key]) counts.reasons.push_back(std::move(reason));
        summary_.groups.push_back(std::move(counts));
    }
    groups_.clear();
    reasons_.clear();
    std::stable_sort(summary_.hands.begin(), summary_.hands.end(),
                     [](const HandNeeded& a, const HandNeeded& b) { return a.severity < b.severity; });
    return std::move(summary_);
}

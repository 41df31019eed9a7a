// Gathering the records: line by line, file by file, into counts and the list of machines.
#include "tools/fleet/fleet_summary.h"

#include <algorithm>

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
    BoardVersionCounts& counts = groups_[{record.board, record.imageVersion}];
    ++counts.runs;
    switch (record.outcome) {
    case Outcome::Updated: ++counts.updated; break;
    case Outcome::Refused: ++counts.refused[record.reason]; break;
    case Outcome::Restored: ++counts.restored; break;
    case Outcome::Failed: ++counts.failed; break;
    }
    const Severity severity = SeverityOf(record);
    if (severity != Severity::Fine) summary_.hands.push_back({file, line, severity, record});
}

FleetSummary FleetCollector::Finish()
{
    for (auto& [key, counts] : groups_) {
        counts.board = key.first;
        counts.imageVersion = key.second;
        summary_.groups.push_back(std::move(counts));
    }
    groups_.clear();
    std::stable_sort(summary_.hands.begin(), summary_.hands.end(),
                     [](const HandNeeded& a, const HandNeeded& b) { return a.severity < b.severity; });
    return std::move(summary_);
}

// The gathered records as a person reads them, as CSV for a spreadsheet, and as JSON for other tools.
#pragma once

#include <string>
#include <string_view>

#include "tools/fleet/fleet_summary.h"

std::string TextReport(const FleetSummary& summary);

// Four tables, each with its header line, apart by an empty line: the counts (one row per board,
// image version, outcome and reason of a refusal), the runs naming no machine that need a hand, the
// machines per board, and each machine.
std::string CsvReport(const FleetSummary& summary);

std::string JsonReport(const FleetSummary& summary);

// A record's reason as the record names it: the word, or Q1's message number.
std::string ReasonLabel(const RunRecord& record);
std::string ReasonLabel(const RunBrief& run);
// What the reason says, on one line.
std::string ReasonText(const RunRecord& record);
std::string ReasonText(const RunBrief& run);

// "failed", "restored", "refused", "cmos" for the list of machines.
const char* SeverityName(Severity severity);

// Appends each piece to `out`: a report of a million records is written without a copy a field.
template <typename... Pieces>
void Append(std::string& out, const Pieces&... pieces)
{
    (out.append(std::string_view(pieces)), ...);
}

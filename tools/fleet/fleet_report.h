// The gathered records as a person reads them, as CSV for a spreadsheet, and as JSON for other tools.
#pragma once

#include <string>

#include "tools/fleet/fleet_summary.h"

std::string TextReport(const FleetSummary& summary);

// Two tables, each with its header line, apart by an empty line: the counts (one row per board,
// image version, outcome and reason of a refusal), then the machines that need a hand.
std::string CsvReport(const FleetSummary& summary);

std::string JsonReport(const FleetSummary& summary);

// A record's reason as the record names it: the word, or Q1's message number.
std::string ReasonLabel(const RunRecord& record);
// What the reason says, on one line.
std::string ReasonText(const RunRecord& record);

// "failed", "restored", "refused", "cmos" for the list of machines.
const char* SeverityName(Severity severity);

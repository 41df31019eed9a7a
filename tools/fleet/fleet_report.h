// The gathered records as a person reads them, as CSV for a spreadsheet, and as JSON for other tools.
#pragma once

#include <string>

#include "tools/fleet/fleet_summary.h"

std::string TextReport(const FleetSummary& summary);

// Two tables, each with its header line, apart by an empty line: the counts (one row per board,
// image version, outcome and reason of a refusal), then the machines that need a hand.
std::string CsvReport(const FleetSummary& summary);

std::string JsonReport(const FleetSummary& summary);

// The catalogue's text of a reason on one line, or what says the catalogue has no such message.
std::string ReasonText(uint16_t reason);

// "failed", "restored", "refused" for the list of machines.
const char* SeverityName(Severity severity);

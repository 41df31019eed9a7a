// The report as CSV (RFC 4180: a field with a comma, a quote or a line end goes in quotes).
#include "tools/fleet/fleet_report.h"

namespace {

std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A refusal's row carries its reason, its message and whether a rule decided it; the others leave them empty.
std::string CountRow(const BoardVersionCounts& group, const char* outcome, uint32_t runs,
                     const uint16_t* reason = nullptr)
{
    std::string row = group.board + "," + group.imageVersion + "," + outcome + ",";
    if (reason != nullptr)
        row +=
            std::to_string(*reason) + "," + Field(ReasonText(*reason)) + "," + (RefusedByARule(*reason) ? "yes" : "no");
    else row += ",,";
    return row + "," + std::to_string(runs) + "\r\n";
}

}  // namespace

std::string CsvReport(const FleetSummary& summary)
{
    std::string csv = "board,image_version,outcome,reason,message,by_rule,runs\r\n";
    for (const BoardVersionCounts& group : summary.groups) {
        if (group.updated != 0) csv += CountRow(group, "updated", group.updated);
        for (const auto& [reason, runs] : group.refused) csv += CountRow(group, "refused", runs, &reason);
        if (group.restored != 0) csv += CountRow(group, "restored", group.restored);
        if (group.failed != 0) csv += CountRow(group, "failed", group.failed);
    }
    csv +=
        "\r\nneeds_a_hand,file,line,date,time,board,flash_kb,path,switches,image_file,running_version,"
        "image_version,outcome,reason,message,attempts,exit_code\r\n";
    for (const HandNeeded& hand : summary.hands) {
        const RunRecord& r = hand.record;
        csv += std::string(SeverityName(hand.severity)) + "," + Field(hand.file) + "," + std::to_string(hand.line) +
               "," + r.date + "," + r.time + "," + r.board + "," + std::to_string(r.flashKb) + "," + r.path + "," +
               Field(r.switches) + "," + Field(r.imageFile) + "," + Field(r.runningVersion) + "," +
               Field(r.imageVersion) + "," + OutcomeName(r.outcome) + "," + std::to_string(r.reason) + "," +
               Field(ReasonText(r.reason)) + "," + std::to_string(r.attempts) + "," + std::to_string(r.exitCode) +
               "\r\n";
    }
    return csv;
}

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

// A refused or declined row carries its reason, what it says and whether a rule decided it; the
// others leave them empty.
std::string CountRow(const BoardVersionCounts& group, const char* outcome, uint32_t runs,
                     const ReasonCount* reason = nullptr)
{
    std::string row = group.board + "," + group.imageVersion + "," + outcome + ",";
    if (reason != nullptr)
        row += Field(reason->label) + "," + Field(reason->text) + "," + (reason->byRule ? "yes" : "no");
    else row += ",,";
    return row + "," + std::to_string(runs) + "\r\n";
}

}  // namespace

std::string CsvReport(const FleetSummary& summary)
{
    std::string csv = "board,image_version,outcome,reason,message,by_rule,runs\r\n";
    for (const BoardVersionCounts& group : summary.groups) {
        if (group.updated != 0) csv += CountRow(group, "updated", group.updated);
        for (const ReasonCount& reason : group.reasons)
            csv += CountRow(group, OutcomeName(reason.outcome), reason.runs, &reason);
        if (group.restored != 0) csv += CountRow(group, "restored", group.restored);
        if (group.failed != 0) csv += CountRow(group, "failed", group.failed);
        if (group.none != 0) csv += CountRow(group, "none", group.none);
        if (group.cmosResetFailed != 0) csv += CountRow(group, "cmos_reset_failed", group.cmosResetFailed);
    }
    csv +=
        "\r\nneeds_a_hand,file,line,date,time,board,flash_kb,path,switches,image_file,running_version,"
        "image_version,outcome,reason,message,attempts,cmos,exit_code\r\n";
    for (const HandNeeded& hand : summary.hands) {
        const RunRecord& r = hand.record;
        csv += std::string(SeverityName(hand.severity)) + "," + Field(hand.file) + "," + std::to_string(hand.line) +
               "," + r.date + "," + r.time + "," + r.board + "," + r.flashKb + "," + r.path + "," + Field(r.switches) +
               "," + Field(r.imageFile) + "," + Field(r.runningVersion) + "," + Field(r.imageVersion) + "," +
               OutcomeName(r.outcome) + "," + Field(ReasonLabel(r)) + "," + Field(ReasonText(r)) + "," +
               std::to_string(r.attempts) + "," + CmosWords[r.cmos].value + "," + std::to_string(r.exitCode) + "\r\n";
    }
    return csv;
}

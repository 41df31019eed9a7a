// The report as CSV (RFC 4180: a field with a comma, a quote or a line end goes in quotes): four
// tables, each with its header, apart by an empty line. The two of earlier quorin-fleets come first,
// as they were, so that what reads them goes on reading them.
#include "tools/fleet/fleet_report.h"

namespace {

void AppendField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) out += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    out += '"';
}

std::string Field(const std::string& text)
{
    std::string field;
    AppendField(field, text);
    return field;
}

// Each text a field, each ended by a comma but the last.
template <typename... Texts>
void AppendFields(std::string& out, const Texts&... texts)
{
    const char* apart = "";
    ((out += apart, AppendField(out, texts), apart = ","), ...);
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

std::string Joined(const FleetSummary& summary, const MachineSummary& machine)
{
    std::string places;
    for (const RunBrief& run : summary.RunsOf(machine)) Append(places, places.empty() ? "" : " ", summary.Where(run));
    return places;
}

// The machines per board, then each machine: its names, what it runs, its latest run, every record.
std::string MachineTables(const FleetSummary& summary)
{
    std::string csv = "\r\nboard,target,machines,on_target,not_yet\r\n";
    for (const BoardMachines& board : summary.boards)
        csv += Field(board.board) + "," + Field(board.target) + "," + std::to_string(board.machines) + "," +
               std::to_string(board.onTarget) + "," + std::to_string(board.machines - board.onTarget) + "\r\n";
    csv +=
        "\r\nmachine,manufacturer,product,serial,uuid,board_serial,board,version,on_target,needs_a_hand,last_date,"
        "last_time,last_outcome,last_reason,last_message,records\r\n";
    for (uint32_t index : summary.byName) {
        const MachineSummary& machine = summary.machines[index];
        const RunRecord r = summary.Latest(machine);
        AppendFields(csv, machine.name, r.manufacturer, r.product, r.serial, r.uuid, r.boardSerial, r.board,
                     machine.version, machine.onTarget ? "yes" : "no", SeverityName(machine.severity), r.date, r.time,
                     OutcomeName(r.outcome), ReasonLabel(r), ReasonText(r), Joined(summary, machine));
        csv += "\r\n";
    }
    return csv;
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
    return csv + MachineTables(summary);
}

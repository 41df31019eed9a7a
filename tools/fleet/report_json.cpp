// The report as JSON: one object, its lists one entry a line.
#include <cstdio>

#include "tools/fleet/fleet_report.h"

namespace {

// Bytes from 80h on pass as they are: file names are taken to be UTF-8.
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        // A DOS path shows the effect: C:\BIOS is written as C:\\BIOS.
        if (c == '"' || c == '\\') Append(out, "\\", std::string_view(&c, 1));
        else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(c));
            out += escaped;
        } else out += c;
    }
    out += '"';
}

std::string Quoted(const std::string& text)
{
    std::string quoted;
    AppendQuoted(quoted, text);
    return quoted;
}

// `, "name": ` and the text quoted; a field the run never learned is null.
void AppendText(std::string& out, const char* name, std::string_view text, bool nullWhenUnknown = false)
{
    // Begins with a comma, so it can only follow another member. AppendRun and AppendMachine
    // therefore write their first member, "file" or "machine", by hand.
    Append(out, ", \"", name, "\": ");
    if (nullWhenUnknown && text == UnknownField) out += "null";
    else AppendQuoted(out, text);
}

// The value goes in as it is, so it must already be JSON: a number, true, null, a list. Plain text
// has to go through Text, which quotes it.
std::string Member(const char* name, const std::string& json) { return std::string("\"") + name + "\": " + json; }
std::string Member(const char* name, uint32_t number) { return Member(name, std::to_string(number)); }
std::string Text(const char* name, const std::string& text) { return Member(name, Quoted(text)); }

// A field the run never learned is null.
std::string Known(const char* name, const std::string& text, bool number)
{
    // The test for UnknownField comes first, as that marker would be no valid number. With
    // `number` set the text is put in unquoted, so the caller must pass only a field that holds
    // digits, as flash_kb is meant to.
    if (text == UnknownField) return Member(name, "null");
    return number ? Member(name, text) : Text(name, text);
}

std::string ReasonJson(const ReasonCount& reason)
{
    return "{" + Text("outcome", OutcomeName(reason.outcome)) + ", " + Text("reason", reason.label) + ", " +
           Text("message", reason.text) + ", " + Member("by_rule", reason.byRule ? "true" : "false") + ", " +
           Member("runs", reason.runs) + "}";
}

std::string GroupJson(const BoardVersionCounts& group)
{
    std::string reasons;
    // The separator depends on whether anything has been written yet, so the first reason gets
    // none and a group without reasons ends up as "reasons": [].
    for (const ReasonCount& reason : group.reasons) reasons += (reasons.empty() ? "" : ", ") + ReasonJson(reason);
    return "{" + Text("board", group.board) + ", " + Text("image_version", group.imageVersion) + ", " +
           Member("runs", group.runs) + ", " + Member("updated", group.updated) + ", " +
           Member("refused", group.refused) + ", " + Member("declined", group.declined) + ", " +
           Member("restored", group.restored) + ", " + Member("failed", group.failed) + ", " +
           Member("none", group.none) + ", " + Member("cmos_reset_failed", group.cmosResetFailed) + ", " +
           Member("reasons", "[" + reasons + "]") + "}";
}

std::string HandJson(const HandNeeded& hand)
{
    const RunRecord& r = hand.record;
    // Board, flash size and path become null when unknown; the other texts, such as the versions,
    // are quoted as recorded, even if they hold the unknown marker.
    return "{" + Text("needs_a_hand", SeverityName(hand.severity)) + ", " + Text("file", hand.file) + ", " +
           Member("line", hand.line) + ", " + Text("date", r.date) + ", " + Text("time", r.time) + ", " +
           Known("board", r.board, false) + ", " + Known("flash_kb", r.flashKb, true) + ", " +
           Known("path", r.path, false) + ", " + Text("switches", r.switches) + ", " + Text("image_file", r.imageFile) +
           ", " + Text("running_version", r.runningVersion) + ", " + Text("image_version", r.imageVersion) + ", " +
           Text("outcome", OutcomeName(r.outcome)) + ", " + Text("reason", ReasonLabel(r)) + ", " +
           Text("message", ReasonText(r)) + ", " + Member("attempts", r.attempts) + ", " +
           Text("cmos", CmosWords[r.cmos].value) + ", " + Member("exit_code", r.exitCode) + "}";
}

std::string BoardJson(const BoardMachines& board)
{
    // not_yet is worked out here: 10 machines with 7 on target give 3. The target is null when the
    // board has none known.
    return "{" + Text("board", board.board) + ", " + Known("target", board.target, false) + ", " +
           Member("machines", board.machines) + ", " + Member("on_target", board.onTarget) + ", " +
           Member("not_yet", board.machines - board.onTarget) + "}";
}

void AppendRun(std::string& out, const FleetSummary& summary, const RunBrief& run)
{
    const RunTime time = TimeOf(run);
    out += "{\"file\": ";
    // A brief holds only an index into summary.fileNames, so it can be printed only with the
    // summary it belongs to.
    AppendQuoted(out, summary.fileNames[run.file]);
    Append(out, ", \"line\": ", std::to_string(run.line));
    AppendText(out, "date", time.date);
    AppendText(out, "time", time.time);
    AppendText(out, "outcome", OutcomeName(run.outcome));
    AppendText(out, "reason", ReasonLabel(run));
    out += "}";
}

void AppendMachine(std::string& out, const FleetSummary& summary, const MachineSummary& machine)
{
    // The names come from the machine's latest record, while its version, target state and
    // severity come from the machine summary.
    const RunRecord r = summary.Latest(machine);
    out += "{\"machine\": ";
    AppendQuoted(out, machine.name);
    AppendText(out, "manufacturer", r.manufacturer, true);
    AppendText(out, "product", r.product, true);
    AppendText(out, "serial", r.serial, true);
    AppendText(out, "uuid", r.uuid, true);
    AppendText(out, "board_serial", r.boardSerial, true);
    AppendText(out, "board", r.board);
    AppendText(out, "version", machine.version, true);
    Append(out, ", \"on_target\": ", machine.onTarget ? "true" : "false");
    AppendText(out, "needs_a_hand", SeverityName(machine.severity));
    out += ", \"last\": ";
    // "last" is an object of the same form as the entries of "records". The full message stands
    // beside it once, for the latest run; the entries themselves carry only the short reason
    // label.
    AppendRun(out, summary, summary.LatestRun(machine));
    AppendText(out, "last_message", ReasonText(r));
    out += ", \"records\": [";
    // Empty before the first run and a comma after it, so no comma is left at the end of the list.
    const char* apart = "";
    for (const RunBrief& run : summary.RunsOf(machine)) {
        out += apart;
        AppendRun(out, summary, run);
        apart = ", ";
    }
    out += "]}";
}

// `"name": [` and each machine `indices` name on a line of its own.
template <typename Index>
void AppendMachines(std::string& out, const char* name, const FleetSummary& summary, const std::vector<Index>& indices)
{
    // Writes no comma before the name, unlike AppendText: the caller must have put one there.
    Append(out, "\"", name, "\": [");
    for (size_t i = 0; i < indices.size(); ++i) {
        // Two machines give "[", a line for each with a comma between them, and "]" on its own
        // line; no machines give "[]" on the same line.
        out += i == 0 ? "\n    " : ",\n    ";
        AppendMachine(out, summary, summary.machines[indices[i]]);
    }
    out += indices.empty() ? "]" : "\n  ]";
}

// `json` turns one item into its text, as GroupJson does. The layout matches AppendMachines, but
// the list is returned as a string, where AppendMachines writes straight into the report.
template <typename Item, typename Json>
std::string List(const std::vector<Item>& items, Json json)
{
    std::string list = "[";
    for (size_t i = 0; i < items.size(); ++i) list += (i == 0 ? "\n    " : ",\n    ") + json(items[i]);
    return list + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

// A target is written only when one was asked for; an empty one is passed as UnknownField so that
// Known makes it null, and each entry of "boards" then shows its own.
std::string JsonReport(const FleetSummary& summary)
{
    // The members of earlier quorin-fleets first, as they were: needs_a_hand lists the runs that
    // name no machine; the machines follow.
    std::string json = "{\n  " + Member("files", summary.files) + ",\n  " + Member("records", summary.records) +
                       ",\n  " + Member("unreadable_lines", summary.unreadableLines) + ",\n  " +
                       Member("summary", List(summary.groups, GroupJson)) + ",\n  " +
                       Member("needs_a_hand", List(summary.hands, HandJson)) + ",\n  " +
                       Member("unnamed_runs", summary.unnamedRuns) + ",\n  " +
                       Known("target", summary.target.empty() ? UnknownField : summary.target, false) + ",\n  " +
                       Member("boards", List(summary.boards, BoardJson)) + ",\n  ";
    AppendMachines(json, "machines", summary, summary.byName);
    json += ",\n  ";
    // These machines are written out in full again, so each also stands in "machines"; only the
    // choice and order of the indices differ.
    AppendMachines(json, "machines_needing_a_hand", summary, summary.machinesNeedingAHand);
    return json + "\n}\n";
}

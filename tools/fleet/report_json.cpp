// The report as JSON: one object, its lists one entry a line.
#include <cstdio>

#include "tools/fleet/fleet_report.h"

namespace {

// Bytes from 80h on pass as they are: file names are taken to be UTF-8.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(c));
            quoted += escaped;
        } else quoted += c;
    }
    return quoted + "\"";
}

std::string Member(const char* name, const std::string& json) { return std::string("\"") + name + "\": " + json; }
std::string Member(const char* name, uint32_t number) { return Member(name, std::to_string(number)); }
std::string Text(const char* name, const std::string& text) { return Member(name, Quoted(text)); }

// A field the run never learned is null.
std::string Known(const char* name, const std::string& text, bool number)
{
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
    return "{" + Text("needs_a_hand", SeverityName(hand.severity)) + ", " + Text("file", hand.file) + ", " +
           Member("line", hand.line) + ", " + Text("date", r.date) + ", " + Text("time", r.time) + ", " +
           Known("board", r.board, false) + ", " + Known("flash_kb", r.flashKb, true) + ", " +
           Known("path", r.path, false) + ", " + Text("switches", r.switches) + ", " + Text("image_file", r.imageFile) +
           ", " + Text("running_version", r.runningVersion) + ", " + Text("image_version", r.imageVersion) + ", " +
           Text("outcome", OutcomeName(r.outcome)) + ", " + Text("reason", ReasonLabel(r)) + ", " +
           Text("message", ReasonText(r)) + ", " + Member("attempts", r.attempts) + ", " +
           Text("cmos", CmosWords[r.cmos].value) + ", " + Member("exit_code", r.exitCode) + "}";
}

template <typename Item>
std::string List(const std::vector<Item>& items, std::string (*json)(const Item&))
{
    std::string list = "[";
    for (size_t i = 0; i < items.size(); ++i) list += (i == 0 ? "\n    " : ",\n    ") + json(items[i]);
    return list + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

std::string JsonReport(const FleetSummary& summary)
{
    return "{\n  " + Member("files", summary.files) + ",\n  " + Member("records", summary.records) + ",\n  " +
           Member("unreadable_lines", summary.unreadableLines) + ",\n  " +
           Member("summary", List(summary.groups, GroupJson)) + ",\n  " +
           Member("needs_a_hand", List(summary.hands, HandJson)) + "\n}\n";
}

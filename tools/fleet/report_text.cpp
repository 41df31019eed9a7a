// The report for a person: counts per board and image version, then the machines, worst first.
#include <cstdarg>
#include <cstdio>

#include "tools/fleet/fleet_report.h"

namespace {

// The counts' heading and rows, the same widths: board, image version, runs, updated, refused,
// declined, restored, failed, none (a CMOS reset alone).
const char CountsHeading[] = "%-5s %-8s %5s %7s %7s %8s %8s %6s %4s\n";
const char CountsRow[] = "%-5s %-8s %5u %7u %7u %8u %8u %6u %4u\n";

std::string Plural(uint32_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Row(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Row(const char* format, ...)
{
    char row[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(row, sizeof row, format, arguments);
    va_end(arguments);
    return row;
}

}  // namespace

std::string TextReport(const FleetSummary& summary)
{
    std::string text = "quorin-fleet: " + Plural(summary.records, "record", "records") + " in " +
                       Plural(summary.files, "file", "files");
    if (summary.unreadableLines != 0)
        text += "; " + Plural(summary.unreadableLines, "line", "lines") + " not read (named on standard error)";
    text += "\n\n" + Row(CountsHeading, "board", "image", "runs", "updated", "refused", "declined", "restored",
                         "failed", "none");
    for (const BoardVersionCounts& group : summary.groups) {
        text += Row(CountsRow, group.board.c_str(), group.imageVersion.c_str(), group.runs, group.updated,
                    group.refused, group.declined, group.restored, group.failed, group.none);
        for (const ReasonCount& reason : group.reasons) {
            const char* needs = reason.outcome == OutcomeDeclined ? ", a person's no\n"
                                : reason.byRule                   ? ", by a rule\n"
                                                                  : ", needs a hand\n";
            text += std::string("      ") + OutcomeName(reason.outcome) + " " + reason.label + " \"" + reason.text +
                    "\": " + std::to_string(reason.runs) + needs;
        }
        if (group.cmosResetFailed != 0)
            text += "      CMOS reset refused by the firmware: " + std::to_string(group.cmosResetFailed) +
                    ", needs a hand\n";
    }
    if (summary.hands.empty()) return text + "\nNo machine needs a hand.\n";
    text += "\n" + Plural(uint32_t(summary.hands.size()), "machine needs", "machines need") + " a hand, worst first:\n";
    for (const HandNeeded& hand : summary.hands) {
        const RunRecord& r = hand.record;
        std::string why = OutcomeHasReason(r.outcome) ? ReasonLabel(r) + " " + ReasonText(r) : OutcomeName(r.outcome);
        if (r.cmos == CmosResetFailed) why += "; the CMOS reset refused";
        text += Row("%-8s ", SeverityName(hand.severity)) + hand.file + ":" + std::to_string(hand.line) + ": " +
                r.date + " " + r.time + ", board " + r.board + ", " + r.runningVersion + " to " + r.imageVersion +
                ": " + why + "\n";
    }
    return text;
}

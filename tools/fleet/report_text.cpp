// The report for a person: counts per board and image version, then the machines, worst first.
#include <cstdarg>
#include <cstdio>

#include "tools/fleet/fleet_report.h"

namespace {

// The counts' heading and rows, the same widths: board, image version, runs, updated, refused,
// declined, restored, failed, none (a CMOS reset alone).
const char CountsHeading[] = "%-5s %-8s %5s %7s %7s %8s %8s %6s %4s\n";
const char CountsRow[] = "%-5s %-8s %5u %7u %7u %8u %8u %6u %4u\n";

// The caller passes whole phrases, so the verb can agree too: 1 gives "1 machine needs", 2 gives
// "2 machines need", and 0 takes the plural.
std::string Plural(uint32_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The attribute makes the compiler check the arguments against the format string, parameter 1,
// from parameter 2 on. It stands on a declaration of its own because GCC does not take it in this
// place on a definition.
std::string Row(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Row(const char* format, ...)
{
    // vsnprintf cuts a row that would pass 255 characters and still ends it with NUL. Machine
    // names and reasons are appended outside Row, so this limit does not touch them.
    char row[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(row, sizeof row, format, arguments);
    va_end(arguments);
    return row;
}

// Why a run ended as it did, in one line: its reason, and a refused CMOS reset.
template <typename Run>
void AppendWhy(std::string& text, const Run& run)
{
    // Instantiated for RunRecord and RunBrief alike, so a field or helper used here must work for
    // both.
    text += OutcomeName(run.outcome);
    if (OutcomeHasReason(run.outcome)) Append(text, " ", ReasonLabel(run), " \"", ReasonText(run), "\"");
    // The CMOS reset has a result apart from the outcome, so even an updated run can read
    // "updated; the CMOS reset refused".
    if (run.cmos == CmosResetFailed) text += "; the CMOS reset refused";
}

// A machine as a person finds it: maker, product, serial (else the name that tells it apart), and
// the board it ran on, by its latest run.
void AppendMachineLine(std::string& text, const MachineSummary& machine)
{
    const std::string_view names = machine.names;  // manufacturer, product, serial, ...
    // Stays empty until something is printed, so a skipped first field leaves no leading blank:
    // "-,Model,S1" gives "Model S1".
    const char* apart = "";
    size_t start = 0;
    std::string_view value;
    for (int field = 0; field < 3; ++field) {
        const size_t end = names.find(',', start);
        value = names.substr(start, end - start);
        start = end + 1;
        if (value == UnknownField) continue;
        Append(text, apart, value);
        apart = " ";
    }
    // After the loop `value` still holds the third field, the serial, so the loop must end on it.
    // With "Maker,Model,-" the line reads "Maker Model" and then the machine's name.
    if (value == UnknownField) Append(text, apart, machine.name);  // no serial
    Append(text, " (board ", machine.board, ")");
}

// A machine's run needs no board: the machine's line names it.
void AppendRunLine(std::string& text, const std::string& where, const RunRecord& r)
{
    Append(text, where, ": ", r.date, " ", r.time, ", board ", r.board, ", ", r.runningVersion, " to ", r.imageVersion,
           ": ");
    AppendWhy(text, r);
}

// A brief keeps its versions as indexes into summary.versions, so it can be printed only with the
// summary it came from.
void AppendRunLine(std::string& text, const FleetSummary& summary, const RunBrief& run)
{
    const RunTime time = TimeOf(run);
    Append(text, summary.Where(run), ": ", time.date, " ", time.time, ", ", summary.versions[run.running], " to ",
           summary.versions[run.image], ": ");
    AppendWhy(text, run);
}

std::string MachinesPart(const FleetSummary& summary)
{
    std::string text = "board target   machines on-target not-yet\n";
    for (const BoardMachines& board : summary.boards) {
        // Not-yet is derived, 12 machines with 9 on target giving 3; onTarget must not exceed
        // machines, or the unsigned difference would wrap. The widths repeat those of the heading
        // above.
        text += Row("%-5s %-8s %8u %9u %7u\n", board.board.c_str(), board.target.c_str(), board.machines,
                    board.onTarget, board.machines - board.onTarget);
        // notYet holds positions in summary.machines, so reordering that vector once the summary
        // is made would name the wrong machines.
        for (size_t index : board.notYet) {
            const MachineSummary& machine = summary.machines[index];
            const RunBrief& last = summary.LatestRun(machine);
            const RunTime time = TimeOf(last);
            text += "      ";
            AppendMachineLine(text, machine);
            Append(text, ": runs ", machine.version, "; last ", time.date, " ", time.time, ", ");
            AppendWhy(text, last);
            text += "\n";
        }
    }
    return text;
}

std::string RunsPart(const FleetSummary& summary)
{
    std::string text =
        Row(CountsHeading, "board", "image", "runs", "updated", "refused", "declined", "restored", "failed", "none");
    for (const BoardVersionCounts& group : summary.groups) {
        text += Row(CountsRow, group.board.c_str(), group.imageVersion.c_str(), group.runs, group.updated,
                    group.refused, group.declined, group.restored, group.failed, group.none);
        for (const ReasonCount& reason : group.reasons) {
            // Declined is tested first, so byRule has no say in a declined group; for the other
            // outcomes it decides between "by a rule" and "needs a hand".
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
    return text;
}

std::string HandsPart(const FleetSummary& summary)
{
    if (summary.machinesNeedingAHand.empty() && summary.hands.empty()) return "No machine needs a hand.\n";
    std::string text;
    if (!summary.machinesNeedingAHand.empty())
        text += Plural(uint32_t(summary.machinesNeedingAHand.size()), "machine needs", "machines need") +
                " a hand, worst first, each with every record of it:\n";
    // Printed in the order stored: nothing is sorted here, so the "worst first" of the heading
    // rests on the summary.
    for (size_t index : summary.machinesNeedingAHand) {
        const MachineSummary& machine = summary.machines[index];
        text += Row("%-8s ", SeverityName(machine.severity));
        AppendMachineLine(text, machine);
        Append(text, ", runs ", machine.version, "\n");
        for (const RunBrief& run : summary.RunsOf(machine)) {
            text += "           ";
            AppendRunLine(text, summary, run);
            text += "\n";
        }
    }
    if (!summary.hands.empty())
        text +=
            Plural(uint32_t(summary.hands.size()), "run", "runs") + " naming no machine need a hand, worst first:\n";
    for (const HandNeeded& hand : summary.hands) {
        text += Row("%-8s ", SeverityName(hand.severity));
        // These runs have no machine to stand under, so the file and line, as in "runs.log:12",
        // tell where the record is.
        AppendRunLine(text, hand.file + ":" + std::to_string(hand.line), hand.record);
        text += "\n";
    }
    return text;
}

}  // namespace

std::string TextReport(const FleetSummary& summary)
{
    std::string text = "quorin-fleet: " + Plural(summary.records, "record", "records") + " in " +
                       Plural(summary.files, "file", "files") + ": " +
                       Plural(uint32_t(summary.machines.size()), "machine", "machines");
    if (summary.unnamedRuns != 0)
        text += ", and " + Plural(summary.unnamedRuns, "run", "runs") + " naming no machine (counted by run)";
    if (summary.unreadableLines != 0)
        text += "; " + Plural(summary.unreadableLines, "line", "lines") + " not read (named on standard error)";
    text += "\non target: running " +
            (summary.target.empty() ? std::string("its board's newest image version in the records") : summary.target) +
            ", or newer\n\n";
    // The table of machines is left out when there are none; the counts and the hands follow in
    // either case.
    if (!summary.machines.empty()) text += MachinesPart(summary) + "\n";
    return text + "runs by board and image version:\n" + RunsPart(summary) + "\n" + HandsPart(summary);
}

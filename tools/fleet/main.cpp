// quorin-fleet: the run records of a fleet's update keys, gathered into what went well and which
// machines need a hand.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/tool_arguments.h"
#include "tools/common/whole_file.h"
#include "tools/fleet/fleet_report.h"
#include "tools/fleet/fleet_summary.h"
#include "tools/fleet/record_files.h"

namespace {

enum ExitCode { AllWell = 0, NeedsAHand = 1, BadInput = ExitBadUsage };
enum : uint64_t { RecordFileLimit = 256u << 20 };

const char UsageText[] =
    "usage: quorin-fleet [--csv | --json] PATH...\n"
    "Reads the run records Quorin appends to the file QUORINLOG names (one line a run) from each file\n"
    "PATH names and from every *.LOG file under each folder PATH names, and prints a summary per board\n"
    "and image version (updated, refused by reason, failed with the original restored, failed without\n"
    "it), then the machines that need a hand, worst first, each by its record's file and line.\n"
    "A line that is no record is named on standard error (FILE:LINE: why) and skipped.\n"
    "  --csv   the summary and the machines as two CSV tables\n"
    "  --json  the same as one JSON object\n"
    "Exit code: 0 every run updated or refused by the image's rules, 1 a machine needs a hand,\n"
    "2 wrong arguments, a PATH that does not exist, no record at all, or a report that cannot be written.\n";

enum class Format { Text, Csv, Json };

struct Arguments : ToolArguments {
    Format format = Format::Text;  // the PATHs are the positional words
};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    bool csv = false, json = false;
    const std::vector<ToolOption> options = {
        {"--csv", nullptr, SetFlag(csv)},
        {"--json", nullptr, SetFlag(json)},
    };
    ParseToolArguments(argc, argv, options, a);
    a.format = csv ? Format::Csv : json ? Format::Json : Format::Text;
    if (a.problem.empty() && csv && json) a.problem = "--csv and --json exclude each other";
    if (a.problem.empty() && a.positional.empty()) a.problem = "a file or folder of records is needed";
    return a;
}

std::string Report(const FleetSummary& summary, Format format)
{
    switch (format) {
    case Format::Text: return TextReport(summary);
    case Format::Csv: return CsvReport(summary);
    case Format::Json: return JsonReport(summary);
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = ParseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(UsageText, stdout);
        return AllWell;
    }
    if (!arguments.problem.empty()) return UsageError("quorin-fleet", arguments.problem);
    const RecordFiles found = FindRecordFiles(arguments.positional);
    for (const std::string& path : found.missing)
        std::fprintf(stderr, "quorin-fleet: %s: no such file or folder\n", path.c_str());
    if (!found.missing.empty()) return BadInput;
    for (const std::string& problem : found.problems) std::fprintf(stderr, "quorin-fleet: %s\n", problem.c_str());

    FleetCollector collector;
    std::vector<std::string> problems;
    std::vector<uint8_t> bytes;
    for (const std::string& file : found.files) {
        const std::string why = ReadWholeFile(file, RecordFileLimit, bytes);
        if (!why.empty()) {
            std::fprintf(stderr, "quorin-fleet: %s %s\n", file.c_str(), why.c_str());
            continue;
        }
        collector.AddFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), problems);
        for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
        problems.clear();
    }
    const FleetSummary summary = collector.Finish();
    if (summary.records == 0) {
        std::fprintf(stderr, "quorin-fleet: no run record in %zu %s\n", found.files.size(),
                     found.files.size() == 1 ? "file" : "files");
        return BadInput;
    }
    std::fputs(Report(summary, arguments.format).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorin-fleet: cannot write the report to standard output: %s\n", std::strerror(errno));
        return BadInput;
    }
    return summary.hands.empty() ? AllWell : NeedsAHand;
}

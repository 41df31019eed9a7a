// quorin-fleet: the run records of a fleet's update keys, gathered into what went well and which
// machines need a hand.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/whole_file.h"
#include "tools/fleet/fleet_report.h"
#include "tools/fleet/fleet_summary.h"
#include "tools/fleet/record_files.h"

namespace {

enum ExitCode { AllWell = 0, NeedsAHand = 1, BadInput = 2 };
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
    "2 wrong arguments, a PATH that does not exist, or no record at all.\n";

enum class Format { Text, Csv, Json };

struct Arguments {
    Format format = Format::Text;
    bool help = false;
    std::vector<std::string> paths;
    std::string problem;
};

struct FormatOption {
    const char* name;
    Format format;
};

const FormatOption FormatOptions[] = {{"--csv", Format::Csv}, {"--json", Format::Json}};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    bool formatGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        bool known = argument == "--help";
        if (known) arguments.help = true;
        for (const FormatOption& option : FormatOptions) {
            if (argument != option.name) continue;
            if (formatGiven && arguments.format != option.format)
                arguments.problem = "--csv and --json exclude each other";
            arguments.format = option.format;
            formatGiven = known = true;
        }
        if (known) continue;
        if (argument.rfind("--", 0) == 0) arguments.problem = "unknown option " + argument;
        else arguments.paths.push_back(argument);
    }
    if (arguments.problem.empty() && arguments.paths.empty())
        arguments.problem = "a file or folder of records is needed";
    return arguments;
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
    if (!arguments.problem.empty()) {
        std::fprintf(stderr, "quorin-fleet: %s\n(quorin-fleet --help says more)\n", arguments.problem.c_str());
        return BadInput;
    }
    const RecordFiles found = FindRecordFiles(arguments.paths);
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
    return summary.hands.empty() ? AllWell : NeedsAHand;
}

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
#include "tools/fleet/key_image.h"
#include "tools/fleet/record_files.h"

namespace {

// Turns the command line into one report on standard output. The arguments are checked first, then
// every PATH is resolved to record files, and only then is a file read. Each file's text goes
// through one FleetCollector, whose Finish gives the summary that the chosen format prints. Notes
// about single files or lines go to standard error and the run goes on; wrong arguments, a missing
// PATH, no record at all or a failed write end it with BadInput.
enum ExitCode { AllWell = 0, NeedsAHand = 1, BadInput = ExitBadUsage };
// 256u << 20 is 268,435,456 bytes, which still fits 32 bits. The same limit holds for a plain log
// and for a whole disk image, as both are read by the one ReadWholeFile call.
enum : uint64_t { RecordFileLimit = 256u << 20 };

const char UsageText[] =
    "usage: quorin-fleet [--csv | --json] [--target=VERSION] PATH...\n"
    "Reads the run records Quorin appends to the file QUORINLOG names (one line a run) from each file\n"
    "PATH names (a key's disk image: its QUORIN.LOG) and from every *.LOG file under each folder PATH\n"
    "names whose first line is a record. It counts machines, each named by its SMBIOS UUID, else its\n"
    "serial, else its board's serial, by its latest record: per board, how many run the target version\n"
    "(or a newer one) and which do not yet, with what their latest run said; then the runs per board\n"
    "and image version; then the machines that need a hand, worst first, each with every record of it (file and "
    "line).\n"
    "Records that name no machine (earlier Quorins, firmware without tables) are counted by run.\n"
    "A line that is no record is named on standard error (FILE:LINE: why) and skipped.\n"
    "  --csv   the same as CSV tables, apart by an empty line\n"
    "  --json  the same as one JSON object\n"
    "  --target=VERSION  the version every machine should run, or a newer one (default: each board's\n"
    "                    newest image version in the records)\n"
    "Exit code: 0 every machine that tried the update runs the target and none needs a hand, 1 one\n"
    "does not or does (tools/README.md says who needs a hand),\n"
    "2 wrong arguments, a PATH that does not exist, no record at all, or a report that cannot be written.\n";

enum class Format { Text, Csv, Json };

struct Arguments : ToolArguments {
    Format format = Format::Text;  // the PATHs are the positional words
    std::string target;            // "": each board's newest image version in the records
};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    bool csv = false, json = false;
    // The options write into csv, json and a.target while the words are parsed, so these must
    // outlive ParseToolArguments and are read only after it.
    const std::vector<ToolOption> options = {
        {"--csv", nullptr, SetFlag(csv)},
        {"--json", nullptr, SetFlag(json)},
        {"--target", "VERSION", StoreText(a.target)},
    };
    ParseToolArguments(argc, argv, options, a);
    a.format = csv ? Format::Csv : json ? Format::Json : Format::Text;
    // Each check runs only while no problem is set, so the first one found is the one reported.
    // With both switches a.format is already Csv, but main stops on the problem before using it.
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

const char KeyRecordName[] = "QUORIN.LOG";

// A *.LOG of a folder whose first line is no record of any version ("Q", digits, a comma) is another
// program's log (FWSIM.LOG beside the record of a run in DOSBox): it is left out whole, said once.
bool StartsAsARecordFile(std::string_view text)
{
    // Starts behind the 'Q' and ends at the first character that is no digit. For "Q12," it stops
    // at 3, where the comma stands; "Q,1" leaves it at 1, which fails digits > 1. An empty text
    // skips the loop and is refused before text[0] is read.
    size_t digits = 1;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return !text.empty() && text[0] == 'Q' && digits > 1 && digits < text.size() && text[digits] == ',';
}

}  // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = ParseArguments(argc, argv);
    // Help comes before the problem check: --help alone has no PATH, so ParseArguments has set a
    // problem for it too.
    if (arguments.help) {
        std::fputs(UsageText, stdout);
        return AllWell;
    }
    if (!arguments.problem.empty()) return UsageError("quorin-fleet", arguments.problem);
    const RecordFiles found = FindRecordFiles(arguments.positional);
    for (const std::string& path : found.missing)
        std::fprintf(stderr, "quorin-fleet: %s: no such file or folder\n", path.c_str());
    // Stops only after the loop has named every missing PATH, so one run shows them all.
    if (!found.missing.empty()) return BadInput;
    for (const std::string& problem : found.problems) std::fprintf(stderr, "quorin-fleet: %s\n", problem.c_str());

    FleetCollector collector;
    std::vector<std::string> problems;
    std::vector<uint8_t> bytes;
    size_t filesRead = 0;
    for (const RecordFile& entry : found.files) {
        // A copy, since a record file inside an image gets the longer name IMAGE/QUORIN.LOG for
        // the messages and the collector.
        std::string file = entry.path;
        const std::string why = ReadWholeFile(file, RecordFileLimit, bytes);
        if (!why.empty()) {
            std::fprintf(stderr, "quorin-fleet: %s %s\n", file.c_str(), why.c_str());
            continue;
        }
        // Only a view: it borrows from bytes, or from keyRecords once an image is opened. That is
        // why keyRecords is declared outside the branch: it has to live until AddFile is done.
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::vector<uint8_t> keyRecords;
        // Only a file named on the command line may be an image. One that is not goes to the
        // collector whatever its first line says; the first-line test is for files found in a
        // folder.
        if (entry.named && LooksLikeDiskImage(text)) {
            const std::string unreadable = ReadKeyFile(text, KeyRecordName, keyRecords);
            if (!unreadable.empty()) {
                std::fprintf(stderr, "quorin-fleet: %s: a disk image, but %s\n", file.c_str(), unreadable.c_str());
                continue;
            }
            file += std::string("/") + KeyRecordName;
            text = std::string_view(reinterpret_cast<const char*>(keyRecords.data()), keyRecords.size());
        } else if (!entry.named && !text.empty() && !StartsAsARecordFile(text)) {
            std::fprintf(stderr, "quorin-fleet: %s: left out, its first line is no run record\n", file.c_str());
            continue;
        }
        // Files that were unreadable or left out never get here, so the "no run record in" message
        // counts only what the collector was given.
        ++filesRead;
        collector.AddFile(file, text, problems);
        for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
        // The vector is shared by all files; without this each file would print the earlier files'
        // lines again.
        problems.clear();
    }
    const FleetSummary summary = collector.Finish(arguments.target);
    if (summary.records == 0) {
        std::fprintf(stderr, "quorin-fleet: no run record in %zu %s\n", filesRead, filesRead == 1 ? "file" : "files");
        return BadInput;
    }
    std::fputs(Report(summary, arguments.format).c_str(), stdout);
    // Standard output is buffered, so a full disk may show only at the flush; ferror also catches
    // a write that failed earlier, within fputs.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorin-fleet: cannot write the report to standard output: %s\n", std::strerror(errno));
        return BadInput;
    }
    return summary.AllWell() ? AllWell : NeedsAHand;
}

// quorin-inspect: what /U would make of a BIOS image on a notebook, without writing anything.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/checksum_list.h"
#include "platform/host/profile_file.h"
#include "tools/common/running_bios.h"
#include "tools/common/temporary_files.h"
#include "tools/common/tool_arguments.h"
#include "tools/common/whole_file.h"
#include "tools/inspect/dry_run.h"

namespace {

// Turns the command line into a dry-run request, has it judged and prints the report, or with
// --expected-name only the file name. main loads the profile first, then the running BIOS, the
// image with any checksum list beside it and the password file, and only then calls DryRun. Inputs
// that cannot be used end early with a message on standard error and the code for bad usage; a
// refusal by the program is an ordinary verdict with a code of its own.
enum ExitCode { WouldUpdate = 0, WouldRefuse = 1, BadUsage = ExitBadUsage, WouldWarn = 3 };

// States the exit codes and the defaults in words, so it has to change together with ExitCode and
// with the options in ParseArguments.
const char UsageText[] =
    "usage: quorin-inspect --machine=PROFILE [--flash=FILE] [--password=FILE] [--force-logo] IMAGE\n"
    "       quorin-inspect --machine=PROFILE [--flash=FILE] --expected-name\n"
    "Prints what Quorin's /U would read from IMAGE on the notebook of PROFILE and the verdict of each\n"
    "rule, as the program's own code gives it. Writes nothing.\n"
    "  --machine=PROFILE   the machine profile (as quorin --machine=)\n"
    "  --flash=FILE        the running BIOS (default: the profile's flash_file, from the current\n"
    "                      directory; without one the flash is erased)\n"
    "  --password=FILE     the password file /P would read\n"
    "  --force-logo        as /f: the image's logo area is written too\n"
    "  --expected-name     print only the image file name the firmware asks for\n"
    "Exit code: 0 would update, 1 would refuse (with --expected-name: the firmware names no file), 3 would\n"
    "warn (and wait for F10 or Esc), 2 wrong arguments, an input that cannot be used (a profile or file\n"
    "that cannot be read, a flash file of another size than flash_size) or an output that cannot be written.\n";

struct Arguments : ToolArguments {
    bool expectedName = false;
    bool forceLogo = false;
    std::string machine;
    std::string flash;
    std::string password;
};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    // Each entry is tied to a field of `a`, which therefore has to exist before the table; parsing
    // writes straight into those fields.
    const std::vector<ToolOption> options = {
        {"--machine", "PROFILE", StoreText(a.machine), "the name of a file"},
        {"--flash", "FILE", StoreText(a.flash), "the name of a file"},
        {"--password", "FILE", StoreText(a.password), "the name of a file"},
        {"--force-logo", nullptr, SetFlag(a.forceLogo)},
        {"--expected-name", nullptr, SetFlag(a.expectedName)},
    };
    ParseToolArguments(argc, argv, options, a);
    // The checks from here on run only while no problem is noted, so the first one found is the
    // one reported.
    if (a.problem.empty() && a.machine.empty()) a.problem = "--machine=PROFILE is needed";
    if (a.problem.empty() && a.positional.size() != (a.expectedName ? 0u : 1u))
        a.problem = a.expectedName ? "--expected-name takes no IMAGE" : "one IMAGE is needed";
    return a;
}

// More than a flash can hold is no BIOS image and no flash; a password file is read to 73 bytes.
enum : uint64_t { PasswordFileLimit = 0x10000, ChecksumListLimit = 0x10000 };

// Returns the exit code as well, so that a caller can print and leave in one return statement.
int Refuse(const std::string& text)
{
    std::fprintf(stderr, "quorin-inspect: %s\n", text.c_str());
    return BadUsage;
}

// `code` once standard output holds the whole report, else why not and exit code 2.
int Printed(int code)
{
    // The flush brings out errors still hidden in the buffer, and ferror those of earlier writes;
    // testing only one could report success for a report that was cut short.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    return Refuse(std::string("cannot write the report to standard output: ") + std::strerror(errno));
}

void PrintReport(const DryRunResult& result)
{
    for (const ReportSection& section : result.sections) {
        // Comparing addresses finds the first section, so blank lines stand between sections and
        // none comes before the first.
        if (&section != &result.sections.front()) std::printf("\n");
        std::printf("%s\n", section.title.c_str());
        for (const ReportRow& row : section.rows) std::printf("  %-16s %s\n", row.label.c_str(), row.text.c_str());
    }
    std::printf("\n%s\n", result.verdictText.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    GuardTemporaryFiles();
    const Arguments arguments = ParseArguments(argc, argv);
    // Tested before the problem text, because --help on its own also lacks --machine and has a
    // problem noted.
    if (arguments.help) {
        std::fputs(UsageText, stdout);
        return WouldUpdate;
    }
    if (!arguments.problem.empty()) return UsageError("quorin-inspect", arguments.problem);
    DryRunRequest request;
    std::string error;
    // Has to come before the running BIOS is read, which needs the flash file name and the flash
    // size from the profile.
    if (!LoadProfileFile(arguments.machine, request.profile, error)) return Refuse(error);
    RunningBios running;
    error = ReadRunningBios(arguments.flash, request.profile.flashFile, request.profile.flashSize, arguments.machine,
                            running);
    if (!error.empty()) return Refuse(error);
    request.flash = running.bytes;
    request.forceLogo = arguments.forceLogo;
    // With --expected-name the image stays unset, and that is what makes the dry run stop after
    // the firmware's file name.
    if (!arguments.expectedName) {
        request.imageName = arguments.positional[0];
        // emplace() makes an empty vector inside the optional and hands it over to be filled.
        const std::string why = ReadWholeFile(request.imageName, FlashSizeLimit, request.image.emplace());
        if (!why.empty()) return Refuse("the image " + request.imageName + " " + why);
        // On a key the list lies beside the image, where Quorin finds it in the current directory.
        const std::filesystem::path list = std::filesystem::path(request.imageName).parent_path() / ChecksumListName;
        // A missing list is no error; it stays unset and the rule reports that nothing was
        // checked. For an image given as a bare name the parent path is empty, so the list is
        // looked for in the current directory.
        if (std::filesystem::exists(list)) {
            const std::string unreadable =
                ReadWholeFile(list.string(), ChecksumListLimit, request.checksumList.emplace());
            if (!unreadable.empty()) return Refuse("the checksum list " + list.string() + " " + unreadable);
        }
    }
    if (!arguments.password.empty()) {
        // An empty file still counts as given, so /P is passed and the program itself judges it.
        const std::string why = ReadWholeFile(arguments.password, PasswordFileLimit, request.passwordFile.emplace());
        if (!why.empty()) return Refuse("the password file " + arguments.password + " " + why);
    }

    DryRunResult result;
    // Only a dry run that could not be made arrives as an exception, for example when the flash
    // has the wrong size; refusals by the program come back in the result.
    try {
        result = DryRun(request);
    } catch (const std::runtime_error& failure) {
        return Refuse(failure.what());
    }
    if (arguments.expectedName) {
        // Goes by the name and not by the verdict. The reason goes to standard error, so a script
        // reading standard output gets either a name or nothing.
        if (result.expectedFileName.empty()) {
            std::fprintf(stderr, "quorin-inspect: %s\n", result.verdictText.c_str());
            return WouldRefuse;
        }
        std::printf("%s\n", result.expectedFileName.c_str());
        return Printed(WouldUpdate);
    }
    std::printf("quorin-inspect: %s on %s, running BIOS %s\n\n", request.imageName.c_str(), arguments.machine.c_str(),
                running.path.empty() ? "erased" : running.path.c_str());
    PrintReport(result);
    // Each code passes through Printed, so a report that could not be written gives 2 whatever the
    // verdict was.
    switch (result.verdict) {
    case Verdict::Update: return Printed(WouldUpdate);
    case Verdict::Warn: return Printed(WouldWarn);
    case Verdict::Refuse: break;
    }
    return Printed(WouldRefuse);
}

// quorin-inspect: what /U would make of a BIOS image on a notebook, without writing anything.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/checksum_list.h"
#include "platform/host/profile_file.h"
#include "tools/common/valued_option.h"
#include "tools/common/whole_file.h"
#include "tools/inspect/dry_run.h"

namespace {

enum ExitCode { WouldUpdate = 0, WouldRefuse = 1, BadUsage = 2, WouldWarn = 3 };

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
    "Exit code: 0 would update, 1 would refuse, 3 would warn (and wait for F10 or Esc), 2 wrong arguments\n"
    "or unreadable files.\n";

struct Arguments {
    bool valid = true;
    bool help = false;
    bool expectedName = false;
    bool forceLogo = false;
    std::string machine;
    std::string flash;
    std::string password;
    std::vector<std::string> positional;
    std::string problem;  // why the arguments are not valid, when known
};

Arguments ParseArguments(int argc, char** argv)
{
    const ValuedOption<Arguments> valued[] = {
        {"--machine=", &Arguments::machine}, {"--flash=", &Arguments::flash}, {"--password=", &Arguments::password}};
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (TakeValuedOption(argument, valued, arguments)) continue;
        if (argument == "--help") arguments.help = true;
        else if (argument == "--expected-name") arguments.expectedName = true;
        else if (argument == "--force-logo") arguments.forceLogo = true;
        else if (argument.rfind("--", 0) == 0) arguments.problem = UnknownOption(argument, valued);
        else arguments.positional.push_back(argument);
    }
    if (arguments.problem.empty() && arguments.machine.empty()) arguments.problem = "--machine=PROFILE is needed";
    if (arguments.problem.empty() && arguments.positional.size() != (arguments.expectedName ? 0u : 1u))
        arguments.problem = arguments.expectedName ? "--expected-name takes no IMAGE" : "one IMAGE is needed";
    arguments.valid = arguments.problem.empty();
    return arguments;
}

// More than a flash can hold is no BIOS image and no flash; a password file is read to 73 bytes.
enum : uint64_t { PasswordFileLimit = 0x10000, ChecksumListLimit = 0x10000 };

int Refuse(const std::string& text)
{
    std::fprintf(stderr, "quorin-inspect: %s\n", text.c_str());
    return BadUsage;
}

void PrintReport(const DryRunResult& result)
{
    for (const ReportSection& section : result.sections) {
        if (&section != &result.sections.front()) std::printf("\n");
        std::printf("%s\n", section.title.c_str());
        for (const ReportRow& row : section.rows) std::printf("  %-16s %s\n", row.label.c_str(), row.text.c_str());
    }
    std::printf("\n%s\n", result.verdictText.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = ParseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(UsageText, stdout);
        return WouldUpdate;
    }
    if (!arguments.valid) {
        std::fprintf(stderr, "quorin-inspect: %s\n(quorin-inspect --help lists the options)\n",
                     arguments.problem.c_str());
        return BadUsage;
    }
    DryRunRequest request;
    std::string error;
    if (!LoadProfileFile(arguments.machine, request.profile, error)) return Refuse(error);
    const std::string flashPath = arguments.flash.empty() ? request.profile.flashFile : arguments.flash;
    // A profile's flash_file that does not exist yet is an erased flash.
    if (!flashPath.empty() && (!arguments.flash.empty() || std::filesystem::exists(flashPath))) {
        const std::string why = ReadWholeFile(flashPath, FlashSizeLimit, request.flash);
        if (!why.empty()) return Refuse("the flash file " + flashPath + " " + why);
    }
    request.forceLogo = arguments.forceLogo;
    if (!arguments.expectedName) {
        request.imageName = arguments.positional[0];
        const std::string why = ReadWholeFile(request.imageName, FlashSizeLimit, request.image.emplace());
        if (!why.empty()) return Refuse("the image " + request.imageName + " " + why);
        // On a key the list lies beside the image, where Quorin finds it in the current directory.
        const std::filesystem::path list = std::filesystem::path(request.imageName).parent_path() / ChecksumListName;
        if (std::filesystem::exists(list)) {
            const std::string unreadable =
                ReadWholeFile(list.string(), ChecksumListLimit, request.checksumList.emplace());
            if (!unreadable.empty()) return Refuse("the checksum list " + list.string() + " " + unreadable);
        }
    }
    if (!arguments.password.empty()) {
        const std::string why = ReadWholeFile(arguments.password, PasswordFileLimit, request.passwordFile.emplace());
        if (!why.empty()) return Refuse("the password file " + arguments.password + " " + why);
    }

    DryRunResult result;
    try {
        result = DryRun(request);
    } catch (const std::runtime_error& failure) {
        return Refuse(failure.what());
    }
    if (arguments.expectedName) {
        if (result.expectedFileName.empty()) return Refuse(result.verdictText);
        std::printf("%s\n", result.expectedFileName.c_str());
        return WouldUpdate;
    }
    std::printf("quorin-inspect: %s on %s, running BIOS %s\n\n", request.imageName.c_str(), arguments.machine.c_str(),
                flashPath.empty() || request.flash.empty() ? "erased" : flashPath.c_str());
    PrintReport(result);
    switch (result.verdict) {
    case Verdict::Update: return WouldUpdate;
    case Verdict::Warn: return WouldWarn;
    case Verdict::Refuse: break;
    }
    return WouldRefuse;
}

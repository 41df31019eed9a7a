// Test helpers: notebooks described by profile lines, runs of the whole program, log filters.
#include "tests/support/notebook.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"

MachineProfile ProfileWith(const std::vector<std::string>& lines)
{
    MachineProfile profile;
    SetDefaultProfile(profile);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    ProfileError error;
    EXPECT_TRUE(ParseMachineProfile(text.data(), uint32_t(text.size()), profile, error))
        << "profile line " << error.line << ": " << (error.reason ? error.reason : "");
    return profile;
}

QuorinRun RunOn(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments)
{
    QuorinRun run = RunQuorin(ProfileWith(profileLines), arguments);
    EXPECT_EQ(run.fault, "");
    return run;
}

QuorinRun RunIn(const std::string& directory, const std::vector<std::string>& profileLines,
                const std::vector<std::string>& arguments)
{
    QuorinRun run = RunQuorin(ProfileWith(profileLines), arguments, directory);
    EXPECT_EQ(run.fault, "");
    return run;
}

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<TimedLogLine> TimedLogLines(const QuorinRun& run, const std::vector<std::string>& prefixes)
{
    std::vector<TimedLogLine> lines;
    for (const LogEntry& entry : run.log) {
        const std::string line = DescribeLogEntry(entry);
        bool keep = prefixes.empty();
        for (const std::string& prefix : prefixes) keep = keep || line.rfind(prefix, 0) == 0;
        if (keep) lines.push_back(TimedLogLine{entry.ms, line});
    }
    return lines;
}

std::vector<std::string> LogLines(const QuorinRun& run, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    for (const TimedLogLine& line : TimedLogLines(run, prefixes)) lines.push_back(line.text);
    return lines;
}

std::string DosText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string UsageText()
{
    return DosText({
        "Quorin 5.19",
        "usage: Quorin [/U] [/X] [/C | /!] [/P xx.bin]",
        "where: /U        = Update System BIOS with new version",
        "       /X        = reset CMOS/ECMOS to factory defaults",
        "       /C        = do not allow exit to DOS (power cycle)",
        "       /!        = do not allow exit to DOS (power off)",
        "       /P xx.bin = admin password is read from encrypted file xx.bin",
        "       /f        = forces update of custom logo area from input file",
    });
}

void InstallTestNotebook(const std::vector<std::string>& profileLines)
{
    InstallNotebook(std::make_unique<VirtualNotebook>(ProfileWith(profileLines)), {});
    SetFlatMode(true);
}

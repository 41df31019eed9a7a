// The host build's quorin program, run as a user runs it: its own options, its help, and what it says
// when Quorin waits for a key that no profile line gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"
#include "tests/tools/tool_run.h"

namespace {

std::string WriteProfile(const std::string& folder, const std::string& text)
{
    return WriteFile(folder, "notebook.profile", std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(QuorinHostProgram, HelpListsItsOwnOptionsThenQuorinsUsage)
{
    const ToolRun run = RunTool(QUORIN_HOST_PROGRAM, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    const size_t usage = run.output.find(UsageText());
    ASSERT_NE(usage, std::string::npos) << run.output;
    const std::string own = run.output.substr(0, usage);
    for (const char* option : {"--machine=FILE", "--log", "--pace=MS", "--help", "/M", "MCU.BIN", "keys"})
        EXPECT_NE(own.find(option), std::string::npos) << option << " in\n" << own;
    EXPECT_EQ(own.rfind("usage: quorin [--machine=FILE] [--log]", 0), 0u) << own;
}

TEST(QuorinHostProgram, RefusesOptionsItDoesNotKnow)
{
    const std::string typo = WriteFile(
        TestFolder(), "typo.profile",
        {'a', 'p', 'm', '=', 'y', 'e', 's', '\n', 'b', 'o', 'r', 'd', '_', 'i', 'd', ' ', '=', ' ', '1', '\n'});
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    const Case cases[] = {
        {{"--machine", "notebook.profile", "/U"},
         "quorin: --machine takes the profile joined by '=': --machine=FILE\n"},
        {{"--machnie=notebook.profile", "/U"},
         "quorin: unknown option --machnie=notebook.profile; the options are --machine=FILE, --log, --pace=MS and "
         "--help\n"},
        {{"--pace=fast", "/U"}, "quorin: --pace takes milliseconds a bank, 0 to 9999: --pace=MS\n"},
        {{"--pace=", "/U"}, "quorin: --pace takes milliseconds a bank, 0 to 9999: --pace=MS\n"},
        {{"--machine=" + TestFolder() + "none.profile"},
         "quorin: " + TestFolder() + "none.profile: cannot be read: No such file or directory\n"},
        {{"--machine=" + TestFolder()}, "quorin: " + TestFolder() + ": is a folder, not a machine profile\n"},
        {{"--machine=" + typo}, "quorin: " + typo + ":2: unknown key \"bord_id\" (did you mean board_id?)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunTool(QUORIN_HOST_PROGRAM, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, c.printed);
    }
}

// /U on a notebook with a setup password, without /P and without keys: the prompt gets no key.
TEST(QuorinHostProgram, SaysToAddAKeysLineWhenQuorinWaitsForAKey)
{
    const std::string folder = FreshTestFolder();
    ImageSpec running;
    running.version = "0F.10";
    WriteFile(folder, "FLASH.BIN", BuildImage(running));
    WriteFile(folder, "68ABC.BIN", BuildImage(ImageSpec{}));
    const std::string profile = WriteProfile(folder, "setup_password = secret\nflash_file = " + folder + "FLASH.BIN\n");
    const ToolRun waits = RunTool(QUORIN_HOST_PROGRAM, {"--machine=" + profile, "/U"});
    EXPECT_EQ(waits.exitCode, 99);
    EXPECT_NE(waits.output.find("quorin: Quorin waited for a key; this build reads keys only from the profile: add a "
                                "keys line\n  to it, such as keys = \"secret\" Enter"),
              std::string::npos)
        << waits.output;

    // A fault of another kind says nothing about keys.
    const std::string broken = WriteProfile(folder, "flash_file = " + folder + "68ABC.BIN\nflash_size = 0x80000\n");
    const ToolRun other = RunTool(QUORIN_HOST_PROGRAM, {"--machine=" + broken, "/U"});
    EXPECT_EQ(other.exitCode, 99);
    EXPECT_EQ(other.output.find("keys line"), std::string::npos) << other.output;
}

// QUORINLOG in the shell that runs quorin reaches the notebook's DOS environment, as SET would: the
// record is appended there. quorin is the one program that takes it from its shell.
TEST(QuorinHostProgram, TakesQuorinlogFromItsShell)
{
    const std::string folder = FreshTestFolder();
    const std::string record = folder + "RUN.LOG";
    const ToolRun run = RunTool("/usr/bin/env", {"QUORINLOG=" + record, QUORIN_HOST_PROGRAM, "/X"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> bytes = ReadFile(record);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("Q3,", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace

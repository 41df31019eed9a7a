// The quorin-password program, run as a user runs it: arguments, standard input, exit code, output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"

namespace {

// Starts the real quorin-password program and compares its exit code, its printed text and the
// bytes of the file it writes with tables of expected results. Rows write OUT where the output
// path belongs, and RunPasswordTool hands them to WithOutput with the real path before the run.
// The tests share the name pw.bin in the test folder, and the program refuses a file that is
// already there, so what an earlier run left matters to the next one.
ToolRun RunPasswordTool(const std::vector<std::string>& arguments, const std::string& input, const std::string& output)
{
    return RunTool(QUORIN_PASSWORD_TOOL, WithOutput(arguments, output), input);
}

// Eight different characters, so each four-character piece searched for in the printed text occurs
// once in it.
const std::string Password = "Kx9Qv2Wm";

TEST(QuorinPasswordTool, WritesEitherFormFromTheArgumentOrTheFirstInputLine)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::vector<uint8_t> expected;
    };
    // Options may stand before or after OUT, and "-" takes the password from standard input. Only
    // the first line counts, its LF or CRLF is dropped, and a last line without an ending is
    // accepted. An empty password needs --empty.
    const Case cases[] = {
        {{"OUT", Password}, "", PasswordFileWithHeader(Password)},
        {{"--plain", "OUT", Password}, "", PasswordFileWithoutHeader(Password)},
        {{"OUT", "--plain", Password}, "", PasswordFileWithoutHeader(Password)},
        {{"OUT", "-"}, Password + "\n", PasswordFileWithHeader(Password)},
        {{"--plain", "OUT", "-"}, Password + "\r\n", PasswordFileWithoutHeader(Password)},
        {{"OUT", "-"}, Password, PasswordFileWithHeader(Password)},
        {{"OUT", "-"}, "first\nsecond\n", PasswordFileWithHeader("first")},
        {{"--empty", "OUT", "-"}, "", PasswordFileWithHeader("")},
        {{"--plain", "OUT", "--empty", "-"}, "\n", PasswordFileWithoutHeader("")},
    };
    const std::string output = TestFolder() + "pw.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " input " + testing::PrintToString(c.input));
        // Without this the second row would find the first row's file and be refused with exit
        // code 1.
        std::remove(output.c_str());
        const ToolRun run = RunPasswordTool(c.arguments, c.input, output);
        EXPECT_EQ(run.exitCode, 0);
        // One line says what was written, and which form the firmware must take.
        const bool header =
            c.expected.size() >= 8 && std::string(c.expected.begin(), c.expected.begin() + 8) == "_QXPSWD_";
        // rfind with position 0 can match only at the start, so a result of 0 means the output
        // begins with this text.
        EXPECT_EQ(run.output.rfind(
                      "quorin-password: wrote " + output + ": " + std::to_string(c.expected.size()) + " bytes", 0),
                  0u)
            << run.output;
        EXPECT_NE(run.output.find(header ? "(password_form = cells)\n" : "(password_form = bytes)\n"),
                  std::string::npos)
            << run.output;
        ASSERT_TRUE(FileExists(output));
        EXPECT_TRUE(SameBytes(ReadFile(output), c.expected));
    }
}

TEST(QuorinPasswordTool, ExitCodesAndNoFileWhenRefused)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        // 2 when the command line itself is wrong, 1 when the password or the output file is
        // refused.
        int exitCode;
        std::string printed;  // a piece of what it prints
    };
    const std::string folder = TestFolder();
    const std::string unwritable = folder + "no such folder/pw.bin";
    // The lengths sit one past each limit: 33 characters against 32 with the header, 67 against 66
    // with --plain. A lone CRLF counts as empty once its line end is dropped.
    const Case cases[] = {
        {{}, "", 2, "are needed, and nothing else\n(quorin-password --help lists the options)\n"},
        {{"OUT"}, "", 2, "(quorin-password --help lists the options)"},
        {{"OUT", Password, "extra"}, "", 2, "(quorin-password --help lists the options)"},
        {{"--header", "OUT", Password}, "", 2, "unknown option --header"},
        {{"OUT", std::string(33, 'x')}, "", 1, "longer than the 32 characters"},
        {{"--plain", "OUT", std::string(67, 'x')}, "", 1, "longer than the 66 characters"},
        {{"OUT", "-"}, "caf\xC3\xA9\n", 1, "above 7Fh"},
        {{unwritable, Password}, "", 1, "cannot write " + unwritable},
        {{"OUT", "-"}, "", 1, "the password is empty; --empty writes"},
        {{"OUT", "-"}, "\r\n", 1, "the password is empty; --empty writes"},
        {{"--plain", "OUT", ""}, "", 1, "the password is empty; --empty writes"},
        {{"--empty=yes", "OUT", Password}, "", 2, "--empty takes no value"},
        {{"--plain", "--plain", "OUT", Password}, "", 2, "--plain is given twice: give it once"},
    };
    const std::string output = folder + "pw.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::remove(output.c_str());
        const ToolRun run = RunPasswordTool(c.arguments, c.input, output);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        // A leftover pw.bin would fail this check, hence the removal before the run.
        EXPECT_FALSE(FileExists(output));
    }
}

TEST(QuorinPasswordTool, HelpPrintsTheUsageAndSucceeds)
{
    const ToolRun run = RunPasswordTool({"--help"}, "", "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind("usage: quorin-password", 0), 0u) << run.output;
}

TEST(QuorinPasswordTool, NeverPrintsAnyPartOfThePassword)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
    };
    const std::string folder = TestFolder();
    // Five copies make 40 characters, over the limit of 32; the --plain row doubles that to 80,
    // over 66.
    const std::string tooLong = Password + Password + Password + Password + Password;
    // clang-format off
    const Case cases[] = {
        {{"OUT", Password}, ""},
        {{"OUT", "-"}, Password + "\n"},
        {{"OUT", tooLong}, ""},
        {{"--plain", "OUT", "-"}, tooLong + tooLong + "\n"},
        {{"OUT", "-"}, "Kx9Q\xE9v2Wm\n"},
        {{folder + "missing/pw.bin", Password}, ""},
        {{"OUT", Password, "extra"}, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const std::string printed = RunPasswordTool(c.arguments, c.input, folder + "pw.bin").output;
        // Five pieces are tried, from "Kx9Q" to "v2Wm". The row with byte E9h in the middle leaves
        // just those two whole, so an echo of either half is caught.
        for (size_t i = 0; i + 4 <= Password.size(); ++i)
            EXPECT_EQ(printed.find(Password.substr(i, 4)), std::string::npos) << printed;
    }
}

TEST(QuorinPasswordTool, RefusesAnExistingFileUnlessForced)
{
    const std::string output = TestFolder() + "pw.bin";
    const std::vector<uint8_t> earlier = {'k', 'e', 'p', 't'};
    WriteFile(TestFolder(), "pw.bin", earlier);
    const ToolRun refused = RunPasswordTool({"OUT", Password}, "", output);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find(output + " exists; --force replaces it"), std::string::npos) << refused.output;
    EXPECT_TRUE(SameBytes(ReadFile(output), earlier));

    // Must follow the refused run, since it replaces the file whose survival was just checked.
    const ToolRun forced = RunPasswordTool({"--force", "OUT", Password}, "", output);
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_TRUE(SameBytes(ReadFile(output), PasswordFileWithHeader(Password)));
}

}  // namespace

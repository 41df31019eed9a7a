// The setup password: files named by /P (both forms, refusals) and the console prompt's three tries.
#include <gtest/gtest.h>

#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

const std::string Reading = "Reading file...\r\n";
const std::string Programmed = Reading + BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", "F.20");
const std::string InvalidInFile = "Error: invalid password in file\r\n";

std::vector<uint8_t> Characters(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A header with `count`, the file ending after `length` bytes (characters from byte 41 on).
std::vector<uint8_t> CutOffPasswordFile(uint8_t count, size_t length)
{
    std::vector<uint8_t> file = RawPasswordFileWithHeader("_QXPSWD_", count, Characters(std::string(count, 'a')));
    file.resize(length);
    return file;
}

struct FileCase {
    const char* name;
    std::string machinePassword;  // empty: none required; "bytes/..." a firmware that takes the byte form
    std::vector<uint8_t> file;
    std::string output;
    int exitCode;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class PasswordFile : public testing::TestWithParam<FileCase> {};

// The password from the file is carried by every flash command of the update, so the update only
// succeeds when the firmware took it.
TEST_P(PasswordFile, IsReadVerifiedAndCarried)
{
    const FileCase& c = GetParam();
    UpdateMachine machine;
    const std::string bytes = "bytes/";
    if (c.machinePassword.rfind(bytes, 0) == 0)
        machine.profile = {"setup_password = " + c.machinePassword.substr(bytes.size()), "password_form = bytes"};
    else if (!c.machinePassword.empty()) machine.profile = {"setup_password = " + c.machinePassword};
    machine.files = {{"PW.BIN", c.file}};
    const UpdateResult result = RunUpdate(machine, {"/u", "/p", "PW.BIN"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, c.output);
    EXPECT_EQ(result.run.exitCode, c.exitCode);
    EXPECT_TRUE(SameBytes(result.flashAfter, c.exitCode == 0 ? result.image : result.flashBefore));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordFile,
    testing::Values(
        FileCase{"WithHeader", "Secret7", PasswordFileWithHeader("Secret7"), Programmed, 0},
        // A file without header is passed on in byte form, for firmware that takes that form.
        FileCase{"WithoutHeader", "bytes/Secret7", PasswordFileWithoutHeader("Secret7"), Programmed, 0},
        FileCase{"WithoutHeaderToCellFirmware", "Secret7", PasswordFileWithoutHeader("Secret7"), InvalidInFile, 1},
        FileCase{"WithHeaderToByteFirmware", "bytes/Secret7", PasswordFileWithHeader("Secret7"), InvalidInFile, 1},
        // Key bytes repeat after ten characters.
        FileCase{"TwelveCharacters", "abcdefghijkl", PasswordFileWithHeader("abcdefghijkl"), Programmed, 0},
        FileCase{"ThirtyTwoCharacters", std::string(32, 'q'), PasswordFileWithHeader(std::string(32, 'q')), Programmed, 0},
        // Bit 7 of what a stored byte decodes to is cleared.
        FileCase{"Bit7Cleared", "bytes/ab", RawPasswordFileWithoutHeader({'a' | 0x80, 'b'}), Programmed, 0},
        // An empty password on a machine that needs none.
        FileCase{"EmptyWithHeader", "", PasswordFileWithHeader(""), Programmed, 0},
        FileCase{"WrongPassword", "Secret7", PasswordFileWithHeader("Secret8"), InvalidInFile, 1},
        FileCase{"HeaderInOtherCaseIsReadAsCharacters", "Secret7",
                 RawPasswordFileWithHeader("_qxpswd_", 7, Characters("Secret7")), InvalidInFile, 1},
        // Counts the 73 bytes read or the 66-byte buffer cannot hold: refused, also where no password is needed.
        FileCase{"HeaderCountAbove32", "", RawPasswordFileWithHeader("_QXPSWD_", 33, Characters(std::string(32, 'a'))),
                 InvalidInFile, 1},
        FileCase{"HeaderlessLongerThan66", "", RawPasswordFileWithoutHeader(Characters(std::string(67, 'a'))),
                 InvalidInFile, 1},
        FileCase{"Headerless66", "", RawPasswordFileWithoutHeader(Characters(std::string(66, 'a'))), Programmed, 0},
        // Cut off after the header: the count names characters the file does not hold.
        FileCase{"CutOffAfterTheHeader", "", CutOffPasswordFile(6, 41), InvalidInFile, 1},
        FileCase{"CutOffInsideTheCharacters", "", CutOffPasswordFile(6, 46), InvalidInFile, 1},
        FileCase{"EndsWithItsLastCharacter", "", CutOffPasswordFile(6, 47), Programmed, 0}),
    testing::PrintToStringParamName());
// clang-format on

// The mailbox firmware takes the password with every bank: 2 bytes per character after the header.
TEST(PasswordFile, MailboxPathCarriesThePasswordWithEachBank)
{
    UpdateMachine machine;
    machine.profile = {"setup_password = Secret7", "mailbox = yes"};
    machine.files = {{"PW.BIN", PasswordFileWithHeader("Secret7")}};
    const UpdateResult result = RunUpdate(machine, {"/u", "/p", "PW.BIN"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, Reading + BankLines("Buffering bank", 32) + BankLines("Updating bank", 32) +
                                     SuccessText("68ABC.BIN", "F.20"));
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
}

TEST(PasswordFile, MissingFileEndsTheRun)
{
    UpdateMachine machine;
    const UpdateResult result = RunUpdate(machine, {"/u", "/p", "NONE.BIN"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, "Error: cannot open password file\r\n");
    EXPECT_EQ(result.run.exitCode, 1);
}

struct PromptCase {
    const char* name;
    std::string keys;
    std::string output;
    int exitCode;
};

void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }

class ConsolePrompt : public testing::TestWithParam<PromptCase> {};

TEST_P(ConsolePrompt, AsksUpToThreeTimes)
{
    const PromptCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = {"setup_password = abc", "keys = " + c.keys};
    const UpdateResult result = RunUpdate(machine, {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, c.output);
    EXPECT_EQ(result.run.exitCode, c.exitCode);
}

const std::string Ask = "Enter setup password: ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsolePrompt,
    testing::Values(
        PromptCase{"Enter", "\"abc\" Enter", Ask + "***\r\n" + Programmed, 0},
        PromptCase{"EscapeSubmitsWhatWasTyped", "\"abc\" Esc", Ask + "***\r\n" + Programmed, 0},
        PromptCase{"Backspace", "Backspace \"abx\" Backspace \"c\" Enter", Ask + "***\b \b*\r\n" + Programmed, 0},
        PromptCase{"ArrowKeyIsACharacter", "\"ab\" Up Enter \"abc\" Enter", Ask + "***\r\n" + Ask + "***\r\n" + Programmed, 0},
        PromptCase{"ThirtyThreeCharactersEndTheInput", "\"" + std::string(33, 'x') + "\" \"abc\" Enter",
                   Ask + std::string(33, '*') + "\r\n" + Ask + "***\r\n" + Programmed, 0},
        PromptCase{"ThreeRefusals", "\"x\" Enter \"y\" Enter \"z\" Enter",
                   Ask + "*\r\n" + Ask + "*\r\n" + Ask + "*\r\n", 1}),
    testing::PrintToStringParamName());
// clang-format on

TEST(ConsolePrompt, MachineWithoutPasswordIsNotAsked)
{
    UpdateMachine machine;
    const UpdateResult result = RunUpdate(machine, {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, Programmed);
    EXPECT_TRUE(LogLines(result.run, {"int16"}).empty()) << "no key is read";
}

}  // namespace

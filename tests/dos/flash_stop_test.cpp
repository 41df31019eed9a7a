// FWSIM.COM's flash file and log when a program stops right after its last flash write, on each
// road a run can end by: both must already hold every bank written and every call made when the
// program has ended or DOSBox is ended from outside.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "dosbox_run.h"
#include "notebook_in_dosbox.h"
#include "tests/support/fixtures.h"

namespace {

const unsigned FlashSize = 0x20000;
const unsigned BankSize = 4096;
// As FLASHSTP.COM writes them.
const std::vector<unsigned> WrittenBanks = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30, 29};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string FlashBefore()
{
    std::string bytes(FlashSize, '\0');
    for (unsigned i = 0; i < FlashSize; ++i) bytes[i] = char((i * 13 + 5) & 0xFF);
    return bytes;
}

// The flash the model holds after the writes: each bank's bytes as FLASHSTP.COM fills them.
std::string FlashAfter()
{
    std::string bytes = FlashBefore();
    for (unsigned bank : WrittenBanks) {
        for (unsigned i = 0; i < BankSize; ++i)
            bytes[bank * BankSize + i] = char((bank * 29 + i + (i >> 8) * 3) & 0xFF);
    }
    return bytes;
}

std::string Hex8(unsigned value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::vector<std::string> WriteLines()
{
    std::vector<std::string> lines;
    for (unsigned bank : WrittenBanks) {
        lines.push_back("int15 E822 ebx=0000000A");
        lines.push_back("flash write " + Hex8(bank * BankSize));
    }
    return lines;
}

struct StopCase {
    const char* road;
    std::vector<std::string> lastLines;  // the log after the writes
    std::string stopText;                // DOSBox is ended once FWSIM.LOG holds it; "" when the program ends
    int exitCode;                        // -1: it never ends
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.road; }

class FlashFileAtTheStop : public testing::TestWithParam<StopCase> {};

TEST_P(FlashFileAtTheStop, HoldsEveryWrittenBankAndLogLine)
{
    const StopCase& c = GetParam();
    DosboxJob job;
    job.program = FLASH_STOP_COM_PATH;
    job.arguments = c.road;
    job.files = {{"FWSIM.COM", Text(ReadFile(QUORIN_FWSIM_COM_PATH))},
                 {"MACHINE.TXT", "flash_size = 0x20000\r\nflash_file = FLASH.BIN\r\npower_control = yes\r\n"},
                 {"FLASH.BIN", FlashBefore()}};
    job.before = {"FWSIM.COM MACHINE.TXT > FWSIM.TXT"};
    job.watchFile = "FWSIM.LOG";
    if (!c.stopText.empty()) job.stopTexts = {c.stopText};
    const DosboxResult result = RunInDosbox(job);

    ASSERT_FALSE(result.timedOut) << result.log;
    EXPECT_EQ(result.stoppedOn, c.stopText);
    EXPECT_EQ(result.exitCode, c.exitCode);
    ASSERT_EQ(result.drive.count("FLASH.BIN"), 1u);
    EXPECT_TRUE(result.drive.at("FLASH.BIN") == FlashAfter()) << "FLASH.BIN differs from the model's flash";
    std::vector<std::string> expected = WriteLines();
    expected.insert(expected.end(), c.lastLines.begin(), c.lastLines.end());
    const auto log = result.drive.find("FWSIM.LOG");
    EXPECT_EQ(TextFileLines(log == result.drive.end() ? "" : log->second), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dosbox, FlashFileAtTheStop,
    testing::Values(
        StopCase{"end", {"int15 E822 ebx=00000009"}, "int15 E822 ebx=00000009", -1},
        StopCase{"exit", {}, "", 0},
        StopCase{"int20", {}, "", 0},
        StopCase{"resident", {}, "", 0},
        StopCase{"power", {"int15 EA5A ebx=00000000", "power off"}, "power off", -1},
        StopCase{"fault", {"int16 10 -> none", "fault: the program waits for a key and the key script has none left"},
                 "fault: ", -1},
        StopCase{"hang", {}, "flash write 0001D000", -1}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace

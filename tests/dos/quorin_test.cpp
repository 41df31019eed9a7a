// QUORIN.COM in DOSBox: start-up on DOSBox's own BIOS, which has no firmware services of a notebook.
#include "dosbox_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Starts QUORIN.COM on a drive with no files added by the test and compares its output and exit
// code with each QuorinCase. The cases end during start-up, either because a switch is unknown or
// because DOSBox's BIOS names no supported board.
DosboxResult RunQuorin(const std::string& arguments)
{
    DosboxJob job;
    job.program = QUORIN_COM_PATH;
    job.arguments = arguments;
    return RunInDosbox(job);
}

struct QuorinCase {
    const char* name;
    std::string arguments;
    std::string output;
    int exitCode;
};

// Gives GoogleTest the case's name, which PrintToStringParamName uses as the test's name, so it
// must be unique and free of blanks.
void PrintTo(const QuorinCase& c, std::ostream* out) { *out << c.name; }

class QuorinTest : public testing::TestWithParam<QuorinCase> {};

TEST_P(QuorinTest, StartsUpOnDosbox)
{
    const QuorinCase& c = GetParam();
    SCOPED_TRACE("QUORIN.COM " + c.arguments);
    DosboxResult result = RunQuorin(c.arguments);
    // Output cut off by the timeout is not worth comparing, so the test stops here and shows
    // DOSBox's log.
    ASSERT_FALSE(result.timedOut) << result.log;
    EXPECT_EQ(result.output, c.output) << result.log;
    EXPECT_EQ(result.exitCode, c.exitCode);
}

// Compared byte for byte, line ends included, so a change to the program's usage text or version
// must be repeated here.
const char* const UsageText =
    "Quorin 5.19\r\n"
    "usage: Quorin [/U] [/X] [/C | /!] [/P xx.bin]\r\n"
    "where: /U        = Update System BIOS with new version\r\n"
    "       /X        = reset CMOS/ECMOS to factory defaults\r\n"
    "       /C        = do not allow exit to DOS (power cycle)\r\n"
    "       /!        = do not allow exit to DOS (power off)\r\n"
    "       /P xx.bin = admin password is read from encrypted file xx.bin\r\n"
    "       /f        = forces update of custom logo area from input file\r\n";

// DOSBox answers E800h with carry and BX as loaded: 0, below every supported board.
const char* const NewerMachines = "This version of Quorin is designed for newer machines\r\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dosbox, QuorinTest,
    testing::Values(QuorinCase{"UnknownSwitchShowsUsage", "/uz", UsageText, 1},
                    QuorinCase{"UnknownBoardIsRefused", "", NewerMachines, 1},
                    QuorinCase{"ParsingComesBeforeTheBoard", "/q", UsageText, 1}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace

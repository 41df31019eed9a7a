// Firmware that lacks a function returns without touching the flags: such a call must read as a
// failure, whatever the carry flag held before it.
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"

namespace {

const std::string Programmed =
    "Reading file...\r\n" + BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", "F.20");

struct MissingCase {
    const char* name;
    const char* function;
    std::vector<std::string> arguments;
    std::string output;
    bool exits;  // false: the program ends in its wait for the switch-off
    int exitCode;
    bool flashIsImage;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MissingFunction : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingFunction, ReadsAsAFailure)
{
    const MissingCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = {std::string("missing_functions = ") + c.function};
    const UpdateResult result = RunUpdate(machine, c.arguments);
    EXPECT_EQ(result.run.fault, "");
    EXPECT_EQ(result.run.output, c.output);
    EXPECT_EQ(result.run.exited, c.exits);
    if (c.exits) EXPECT_EQ(result.run.exitCode, c.exitCode);
    else EXPECT_TRUE(result.run.waitingForever);
    EXPECT_TRUE(SameBytes(result.flashAfter, c.flashIsImage ? result.image : result.flashBefore));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingFunction,
    testing::Values(
        // No mailbox service: the block path programs and verifies, instead of a mailbox at address 0.
        MissingCase{"NoMailboxService", "0xE863", {"/u"}, Programmed, true, 0, true},
        MissingCase{"NoCmosReset", "0xE841", {"/x"}, "Error resetting CMOS/ECMOS\r\n", true, 1, false},
        // Nobody switches the machine off: the user is asked to.
        MissingCase{"NoPowerCycle", "0xE826", {"/u", "/c"}, Programmed + "Please power off the machine\r\n", false, 0, true}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace

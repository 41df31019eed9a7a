// The unattended road's end: CMOS reset, exit codes, the alarm and the power-down in virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/sim_bus.h"
#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

// Runs the update program with its switches on a simulated notebook and checks how it ends: by an
// exit code, by a power-down or by waiting forever. A table covers the runs that return to DOS;
// the other tests read the simulator's log, where an entry's ms gives the virtual time and its
// position the order of calls. Expected console text is compared whole, so a changed message has
// to be changed here too.
const std::string NotOnAc = "The computer must be running on AC\r\npower to perform this operation\r\n";
const std::string ResetFailed = "Error resetting CMOS/ECMOS\r\n";
// Full console text of a good update: 128 KB in banks of 4 KB makes 32 bank lines. The success
// text has the version as F.20, without the leading zero of 0F.20.
const std::string Programmed =
    "Reading file...\r\n" + BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", "F.20");

// Searches from the end for the latest entry of a kind, and returns null if there is none. A
// negative a matches any value; the parameter is 32 bits wide so that codes such as 0xEA5A stay
// positive. The pointer leads into run.log and is good only while that result lives.
const LogEntry* LastEntry(const QuorinRun& run, uint8_t kind, int32_t a = -1)
{
    const auto found = std::find_if(run.log.rbegin(), run.log.rend(), [&](const LogEntry& entry) {
        return entry.kind == kind && (a < 0 || entry.a == uint16_t(a));
    });
    return found == run.log.rend() ? nullptr : &*found;
}

// One run that returns to DOS, with its complete output. cmosResetMade tells whether the reset
// took effect, not whether it was asked for.
struct ExitCase {
    const char* name;
    std::vector<std::string> profile;
    std::vector<std::string> arguments;
    std::string output;
    int exitCode;
    bool cmosResetMade;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class UnattendedExit : public testing::TestWithParam<ExitCase> {};

TEST_P(UnattendedExit, EndsWithTheProceduresStatus)
{
    const ExitCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = c.profile;
    const UpdateResult result = RunUpdate(machine, c.arguments);
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, c.output);
    EXPECT_EQ(result.run.exitCode, c.exitCode);
    // Counts resets carried out, while the log check below counts requests. In ResetAloneRefused
    // there is one request and no reset.
    EXPECT_EQ(result.run.after.cmosResets, c.cmosResetMade ? 1 : 0);
    const std::vector<std::string> calls = LogLines(result.run, {"int15"});
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "int15 E841 ebx=00000001"), 1)
        << "asked once, whatever came before";
}

// One failed half is enough for status 1: only ResetAlone and UpdateThenReset, where all went
// well, return 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnattendedExit,
    testing::Values(
        ExitCase{"ResetAlone", {}, {"/x"}, "", 0, true},
        // A script must see that the reset it asked for did not happen.
        ExitCase{"ResetAloneRefused", {"cmos_reset = no"}, {"/x"}, ResetFailed, 1, false},
        ExitCase{"UpdateThenReset", {}, {"/u", "/x"}, Programmed, 0, true},
        ExitCase{"FailedUpdateStillResets", {"ac_line = 0"}, {"/u", "/x"}, NotOnAc, 1, true},
        // A successful update whose reset failed is not a full success for the script either.
        ExitCase{"UpdateThenRefusedReset", {"cmos_reset = no"}, {"/u", "/x"}, Programmed + ResetFailed, 1, false}),
    testing::PrintToStringParamName());

TEST(PowerDown, SuccessfulUpdateUnderPowerOffSwitchesOffTwoSecondsAfterTheLastLine)
{
    UpdateMachine machine;
    const UpdateResult result = RunUpdate(machine, {"/u", "/!"});
    EXPECT_FALSE(result.run.exited) << "no exit code is ever returned";
    EXPECT_EQ(result.run.fault, "");
    EXPECT_EQ(result.run.powerDown, "off");
    EXPECT_EQ(result.run.output, Programmed);
    const LogEntry* output = LastEntry(result.run, LogOutput);
    const LogEntry* off = LastEntry(result.run, LogFirmwareCall, 0xEA5A);
    // Both pointers are followed below, so a missing entry has to stop the test here.
    ASSERT_TRUE(output != nullptr && off != nullptr);
    EXPECT_NEAR(double(off->ms - output->ms), 2000.0, 2.0);
    // 0xE826 is the call the power-cycle test looks for; switching off must not make it as well.
    EXPECT_EQ(LastEntry(result.run, LogFirmwareCall, 0xE826), nullptr);
    EXPECT_EQ(result.run.after.blocksInUse, 0) << "cleaned up before the power-down";
    EXPECT_EQ(result.run.after.flatMode, 0);
}

// Under /C a failure calls for attention: a bell at once and every second until a key comes.
TEST(PowerDown, FailedUpdateUnderPowerCycleRingsUntilAKeyThenResetsAndCycles)
{
    UpdateMachine machine;
    // Three failed verifications; the update itself takes no virtual time. An extended key ends the alarm.
    machine.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000", "keys = @3500 Up"};
    // The key arrives at 3500 ms but is looked for once a second, so it is read at 4000 ms and the
    // power cycle follows at about 6000 ms.
    const UpdateResult result = RunUpdate(machine, {"/u", "/c", "/x"});
    EXPECT_FALSE(result.run.exited);
    EXPECT_EQ(result.run.fault, "");
    EXPECT_EQ(result.run.powerDown, "cycle");
    std::string attempts;
    // Each of the three attempts writes all 32 banks before its verification fails, so the full
    // set of lines appears three times.
    for (int i = 0; i < 3; ++i) attempts += BankLines("Updating bank", 32) + "\r\n";
    EXPECT_EQ(result.run.output, "Reading file...\r\n" + attempts + "\r\n" + BankLines("Recovering original bank", 32) +
                                     "\r\nOriginal BIOS restored\r\n\a\a\a\a")
        << "bells at 0, 1, 2 and 3 s; the key is seen at 4 s";
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    const LogEntry* read = LastEntry(result.run, LogKeyboard, 0x10);
    const LogEntry* reset = LastEntry(result.run, LogFirmwareCall, 0xE841);
    const LogEntry* cycle = LastEntry(result.run, LogFirmwareCall, 0xE826);
    ASSERT_TRUE(read != nullptr && reset != nullptr && cycle != nullptr);
    // An extended key as the BIOS returns it: scan code 48h for Up in the high byte and no
    // character in the low one.
    EXPECT_EQ(read->b, 0x4800u);
    // Positions in the log are compared instead of times, because calls made in the same virtual
    // millisecond would have equal times.
    EXPECT_LT(read - result.run.log.data(), reset - result.run.log.data()) << "the reset comes after the key";
    EXPECT_LT(reset - result.run.log.data(), cycle - result.run.log.data());
    EXPECT_NEAR(double(read->ms), 4000.0, 2.0);
    EXPECT_NEAR(double(cycle->ms - read->ms), 2000.0, 2.0);
}

struct RefusedPowerCase {
    const char* name;
    std::string control;
    std::string output;
};

void PrintTo(const RefusedPowerCase& c, std::ostream* out) { *out << c.name; }

class PowerNotCut : public testing::TestWithParam<RefusedPowerCase> {};

// Whatever the firmware answers, the program never returns to DOS from the power-down.
TEST_P(PowerNotCut, ProgramWaitsForever)
{
    UpdateMachine machine;
    machine.profile = {"power_control = " + GetParam().control};
    // A CMOS reset alone is enough to reach the power-down, so no update output mixes with the
    // text under test.
    const UpdateResult result = RunUpdate(machine, {"/x", "/!"});
    EXPECT_FALSE(result.run.exited);
    EXPECT_TRUE(result.run.waitingForever) << result.run.fault;
    EXPECT_EQ(result.run.powerDown, "");
    // A refusal is told to the user; a call that is ignored leaves no message, and the program
    // waits silently.
    EXPECT_EQ(result.run.output, GetParam().output);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PowerNotCut,
                         testing::Values(RefusedPowerCase{"Refused", "refused", "Please power off the machine\r\n"},
                                         RefusedPowerCase{"Ignored", "ignored", ""}),
                         testing::PrintToStringParamName());
// clang-format on

// Refusals before the flash begin call end with status 1 but without the alarm.
TEST(PowerDown, BatteryPowerUnderPowerCycleGoesDownWithoutAlarm)
{
    UpdateMachine machine;
    machine.profile = {"ac_line = 0"};
    const UpdateResult result = RunUpdate(machine, {"/u", "/c"});
    EXPECT_EQ(result.run.powerDown, "cycle") << result.run.fault;
    EXPECT_EQ(result.run.output, NotOnAc);
    // No key was ever asked for, and the alarm ends only on a key, so it was not sounded.
    EXPECT_EQ(LastEntry(result.run, LogKeyboard), nullptr);
}

TEST(PowerDown, RefusedUpdateUnderPowerCycleAlsoRingsFirst)
{
    UpdateMachine machine;
    machine.profile = {"board_id = 0x0431", "keys = Esc"};
    // The image is older by one step, as the digits after the dot are hexadecimal: 1F comes just
    // before 20. This refusal comes after the file is read and does ring, once, since Esc is
    // waiting.
    machine.running.version = "0F.20";
    machine.image->version = "0F.1F";
    const UpdateResult result = RunUpdate(machine, {"/u", "/c"});
    EXPECT_EQ(result.run.powerDown, "cycle") << result.run.fault;
    EXPECT_EQ(result.run.output,
              "Reading file...\r\n\rThis is an older version of BIOS which is not\r\ncompatible with "
              "your system configuration\r\n\a");
}

}  // namespace

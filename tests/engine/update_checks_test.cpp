// The checks before the flash is touched: refusals, the two warnings and their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

// Runs a simulated notebook through an update started with /u, once per table entry, and compares
// the whole output, the exit code and the flash with what the entry expects. Each entry alters a
// fresh UpdateMachine in its setUp, and one shared test body runs and judges it. The expected
// texts are joined from the constants below, so they also tell how far a run got: refusals before
// loading lack the Reading line, and accepted runs end in bank lines and a success text. A last
// test uses the call log instead, to pin the order of firmware and flash calls.
const std::string Reading = "Reading file...\r\n";
const std::string CannotRead = "Cannot read from disk\r\n";
const std::string NotOnAc = "The computer must be running on AC\r\npower to perform this operation\r\n";
const std::string ContentError = "Error in file content read from disk.\r\nPlease try recreating file or disk.\r\n";
const std::string Prompt = "\r\n\r\nPress F10=Continue, ESC=Cancel\r\n";
// Prompt has to stay above the two warnings: objects at namespace scope in one file are
// initialised from top to bottom, and both join it to their end.
const std::string KeyWarning =
    "\r\n\r\n"
    "The key used for signature verification does not match what\r\n"
    "is currently on your system.  This may lead to certain parts\r\n"
    "of the BIOS not being updated and possibly failure to boot.\r\n"
    "It is VERY STRONGLY RECOMMENDED that you\r\n"
    "do not proceed with the BIOS update.\r\n" +
    Prompt;
const std::string OneWayWarning =
    "\r\n\r\n"
    "WARNING: After installing this BIOS version onto the system,\r\n"
    "prior BIOS versions cannot be installed onto the system.\r\n" +
    Prompt;
// 32 banks of 1000h bytes make up the full 20000h image. The success text shows the version
// without its leading 0, so an image of 0F.20 is reported as F.20.
const std::string Programmed = BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", "F.20");

struct CheckCase {
    const char* name;
    // Changes just what the case is about; whatever it leaves alone keeps the default of a fresh
    // machine.
    std::function<void(UpdateMachine&)> setUp;
    // Compared as a whole, so a missing warning, an extra prompt or a changed order fails the
    // case.
    std::string output;
    // Also selects the flash check: 0 demands the new image in the flash, any other code demands
    // an untouched flash.
    int exitCode;
};

// GoogleTest picks this up to print a case, and PrintToStringParamName turns the same text into
// the test's name. Case names must therefore be unique within a suite and hold only letters,
// digits and underscores.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class UpdateCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(UpdateCheck, PrintsAndEndsAsTheCheckRequires)
{
    const CheckCase& c = GetParam();
    UpdateMachine machine;
    c.setUp(machine);
    const UpdateResult result = RunUpdate(machine, {"/u"});

    // A machine fault means the program never reached its exit, so the comparisons below would say
    // nothing useful; the fault text is shown instead.
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, c.output);
    EXPECT_EQ(result.run.exitCode, c.exitCode);
    if (c.exitCode == 0) {
        EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
    } else {
        EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
        // Equal bytes alone would also pass for a run that opened the flash for writing and then
        // gave up. The log shows that even the begin call was not made.
        EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008"}).empty()) << "no flash begin call";
    }
}

// Equal trailers are the mismatch here: 0x01 in the running BIOS asks for a counterpart bit in the
// image, and an image that carries 0x01 itself does not have it.
void KeyMismatchImage(UpdateMachine& m)
{
    m.running.trailer = 0x01;
    m.image->trailer = 0x01;
}

void OneWayImage(UpdateMachine& m) { m.image->marker = OneWayMarker{MarkerPlace::At8000, 0x0001}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Refusals, UpdateCheck,
    testing::Values(
        CheckCase{"BatteryPower", [](UpdateMachine& m) { m.profile = {"ac_line = 0"}; }, NotOnAc, 1},
        CheckCase{"NoApm", [](UpdateMachine& m) { m.profile = {"apm = no"}; }, NotOnAc, 1},
        CheckCase{"MissingImageFile", [](UpdateMachine& m) { m.image.reset(); }, CannotRead, 1},
        CheckCase{"OtherFamily", [](UpdateMachine& m) { m.image->family = "68XYZ"; }, CannotRead, 1},
        CheckCase{"RunningHeaderWithoutTag", [](UpdateMachine& m) { m.running.tag = "$SIX"; }, CannotRead, 1},
        // Flashed, it would leave a BIOS that names no image file to any later update.
        CheckCase{"ImageHeaderWithoutTag", [](UpdateMachine& m) { m.image->tag = "XXXX"; }, CannotRead, 1},
        CheckCase{"FileEndsBeforeTheHeaderFields", [](UpdateMachine& m) { m.image->fileLength = 0x1F000 + 13; },
                  CannotRead, 1},
        CheckCase{"SavingTheCurrentFlashFails", [](UpdateMachine& m) { m.profile = {"fail_read_pass = 1"}; },
                  Reading + "Error: cannot read the current BIOS\r\n", 1},
        CheckCase{"FileOneByteShort", [](UpdateMachine& m) { m.image->fileLength = 0x20000 - 1; },
                  Reading + ContentError, 1},
        CheckCase{"FallbackNameLongerThanAFamily",
                  [](UpdateMachine& m) {
                      // 68ABCD has six characters, one more than a family name may have. The file
                      // is still stored as 68ABC.BIN, so a name cut to five characters would find
                      // it and the expected refusal would not come.
                      m.profile = {"identity_header = no", "identity_second = 68ABCD 1.00"};
                      m.imageName = "68ABC.BIN";
                  },
                  CannotRead, 1},
        CheckCase{"UpgradePath",
                  [](UpdateMachine& m) {
                      // This board needs 0F.12 as a stop on the way: 0F.11 lies before it and
                      // 0F.14 beyond it. The refusal comes before the Reading line, from the
                      // versions alone.
                      m.profile = {"board_id = 0x0412"};
                      m.running.version = "0F.11";
                      m.image->version = "0F.14";
                  },
                  "BIOS version F.11 is incompatible with this update\r\nPlease update to BIOS version 0F.12 first\r\n", 1},
        CheckCase{"OlderImageOnAThresholdBoard",
                  [](UpdateMachine& m) {
                      // The running 0F.20 has reached the board's threshold and the image is
                      // older. This is found while loading, hence the Reading line, and it is a
                      // plain refusal with no key to override it.
                      m.profile = {"board_id = 0x0431"};
                      m.running.version = "0F.20";
                      m.image->version = "0F.1F";
                  },
                  Reading + "\rThis is an older version of BIOS which is not\r\ncompatible with your system configuration\r\n",
                  1},
        CheckCase{"KeyMismatchDeclinedWithEsc",
                  [](UpdateMachine& m) {
                      KeyMismatchImage(m);
                      // clang-format on
                      m.profile = {"keys = Esc"};
                  },
                  Reading + KeyWarning, 1},
        CheckCase{"KeyMismatchAnswerOtherThanF10",
                  [](UpdateMachine& m) {
                      KeyMismatchImage(m);
                      // The prompt names only F10 and ESC, but Enter must count as a refusal too:
                      // nothing except F10 may lead on to the flash.
                      m.profile = {"keys = Enter"};
                  },
                  Reading + KeyWarning, 1},
        CheckCase{"OneWayDeclined",
                  [](UpdateMachine& m) {
                      OneWayImage(m);
                      m.profile = {"keys = Esc"};
                  },
                  Reading + OneWayWarning, 1},
        CheckCase{"OneWayDeclinedAfterKeyAccepted",
                  [](UpdateMachine& m) {
                      KeyMismatchImage(m);
                      OneWayImage(m);
                      // Keys are taken in script order, so F10 answers the key warning and Esc the
                      // one-way warning. Accepting the first must not carry over to the second.
                      m.profile = {"keys = F10 Esc"};
                  },
                  Reading + KeyWarning + OneWayWarning, 1}),
    testing::PrintToStringParamName());

// These cases end with exit code 0, which makes the shared body compare the flash with the image
// rather than with its former contents.
INSTANTIATE_TEST_SUITE_P(
    Accepted, UpdateCheck,
    testing::Values(
        CheckCase{"KeyMismatchWithF10",
                  [](UpdateMachine& m) {
                      KeyMismatchImage(m);
                      m.profile = {"keys = F10"};
                  },
                  Reading + KeyWarning + Programmed, 0},
        CheckCase{"BothWarningsWithF10",
                  [](UpdateMachine& m) {
                      KeyMismatchImage(m);
                      OneWayImage(m);
                      // One F10 for each prompt; the expected output also fixes their order, key
                      // warning first.
                      m.profile = {"keys = F10 F10"};
                  },
                  Reading + KeyWarning + OneWayWarning + Programmed, 0},
        // The firmware says the warning is not needed: no text and no key (the script has none).
        CheckCase{"OneWayWarningSuppressedByTheFirmware",
                  [](UpdateMachine& m) {
                      OneWayImage(m);
                      m.profile = {"one_way_query = suppress"};
                  },
                  Reading + Programmed, 0},
        CheckCase{"OneWayOnAThresholdBoardWithF10",
                  [](UpdateMachine& m) {
                      // No marker is set in this case: the step from 0F.10 to 0F.20 on this board
                      // is enough to raise the one-way warning.
                      m.profile = {"board_id = 0x0431", "keys = F10"};
                      m.running.version = "0F.10";
                      m.image->version = "0F.20";
                  },
                  Reading + OneWayWarning + Programmed, 0},
        CheckCase{"ImageEqualToTheIntermediateVersion",
                  [](UpdateMachine& m) {
                      // The boundary of the upgrade path: the image is the 0F.12 stop itself, so
                      // it goes through where 0F.14 is refused.
                      m.profile = {"board_id = 0x0412"};
                      m.running.version = "0F.11";
                      m.image->version = "0F.12";
                  },
                  Reading + BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", "F.12"), 0},
        // Without a header the file is neither checked nor analysed: its logo area is programmed too.
        CheckCase{"NamesFromTheFallbackAnswer",
                  [](UpdateMachine& m) {
                      // The file name comes from the second answer, but its 1.00 is not reported
                      // as a version, so the success text gets an empty one. Region 4 spans 18000h
                      // to 1BFFFh.
                      m.profile = {"identity_header = no", "identity_second = 68ABC 1.00", "region4 = 0x18000 0x4000"};
                  },
                  Reading + BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", ""), 0}),
    testing::PrintToStringParamName());

// Running BIOS and image both at or after the threshold version: every write, and only a write,
// follows the pre-step call.
TEST(UpdateCheck, PreStepCallPrecedesEachWrite)
{
    UpdateMachine machine;
    machine.profile = {"board_id = 0x0431", "keys = F10"};
    machine.running.version = "0F.20";
    machine.image->version = "0F.21";
    const UpdateResult result = RunUpdate(machine, {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);

    const std::vector<std::string> calls = LogLines(result.run, {"int15", "flash"});
    const auto begin = std::find(calls.begin(), calls.end(), "int15 E822 ebx=00000008");
    const auto end = std::find(calls.begin(), calls.end(), "int15 E822 ebx=00000009");
    // Both calls must be found before the range between them is built below; begin + 1 would be
    // invalid on an end iterator.
    ASSERT_TRUE(begin != calls.end() && end != calls.end());
    std::vector<std::string> expected;
    char offset[16];
    for (int bank = 0; bank < 32; ++bank) {
        // Eight hex digits, as the log prints offsets: bank 31 gives 0001F000.
        std::snprintf(offset, sizeof offset, "%08X", bank * 0x1000);
        expected.insert(expected.end(),
                        {"int15 E822 ebx=00000010", "int15 E822 ebx=0000000A", std::string("flash write ") + offset});
    }
    // The read-back, without pre-steps.
    expected.insert(expected.end(), {"int15 E822 ebx=0000000A", "flash read 00000000", "int15 E822 ebx=0000000A",
                                     "flash read 00010000"});
    // Both bounding calls are left out. The list must match entirely, 32 times three lines plus
    // four for the read-back, so a pre-step that is missing, repeated or placed before a read
    // fails.
    EXPECT_EQ(std::vector<std::string>(begin + 1, end), expected);
}

}  // namespace

// The full-screen interface of QUORIN.COM in DOSBox, whose video BIOS is a real one, against the
// host build on the same notebook: the same screens before every key, exit code and flash.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "notebook_in_dosbox.h"
#include "tests/support/fixtures.h"

namespace {

enum class FlashAfter { Original, Image, Neither };

struct ScreenCase {
    const char* name;
    std::vector<std::string> profile;
    std::string keys;  // each token one key; quoted texts are split into keys too; A+B come together
    std::string arguments;
    int exitCode;  // -1: the firmware took the machine down
    FlashAfter flash;
    std::function<void(UpdateMachine&)> setUp = nullptr;  // the flash's BIOS and the image
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// One text of lines, so that a difference shows as a diff of lines.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class DosScreens : public testing::TestWithParam<ScreenCase> {};

TEST_P(DosScreens, MatchTheHostBuild)
{
    const ScreenCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = c.profile;
    if (c.setUp) c.setUp(machine);
    // DOSBox's processor says GenuineIntel, so the anti-theft warning comes before every update.
    machine.profile.push_back("cpu_vendor = GenuineIntel");
    machine.profile.push_back("screen_dump = SCREENS.TXT");
    // Keys 100 s apart: DOSBox's clock never reaches the next one while the program runs, so no key is
    // there early to be flushed, on either side, and each box waits for its own key.
    const std::string keys = SpacedKeys(c.keys, 100000);
    UpdateMachine hostMachine = machine;
    hostMachine.profile.push_back("keys = " + keys);
    std::vector<std::string> arguments;
    if (!c.arguments.empty()) arguments.push_back(c.arguments);
    const UpdateResult host = RunUpdate(hostMachine, arguments);
    const DosUpdateResult dos = RunUpdateInDosbox(machine, keys, c.arguments);

    ASSERT_FALSE(dos.dosbox.timedOut) << dos.simulatorOutput << dos.dosbox.log;
    if (c.exitCode >= 0) {
        EXPECT_EQ(dos.dosbox.exitCode, c.exitCode);
        EXPECT_EQ(host.run.exitCode, c.exitCode);
    } else {
        EXPECT_EQ(dos.dosbox.stoppedOn, "power cycle");
        EXPECT_EQ(host.run.powerDown, "cycle");
    }
    EXPECT_EQ(dos.dosbox.output, host.run.output) << "the console after the screen is gone";
    EXPECT_TRUE(SameBytes(dos.flashAfter, host.flashAfter));
    if (c.flash != FlashAfter::Neither) {
        EXPECT_TRUE(SameBytes(dos.flashAfter, c.flash == FlashAfter::Image ? host.image : host.flashBefore));
    }
    // The host adds the screen as the run ended; DOSBox dumps only before keys.
    ASSERT_FALSE(host.screens.empty());
    ASSERT_EQ(dos.screens.size(), host.screens.size() - 1);
    for (size_t i = 0; i < dos.screens.size(); ++i) {
        EXPECT_EQ(Joined(dos.screens[i].rows), Joined(host.screens[i].rows)) << "screen " << i;
        EXPECT_EQ(Joined(dos.screens[i].attributes), Joined(host.screens[i].attributes)) << "screen " << i;
        EXPECT_EQ(dos.screens[i].cursorRow, host.screens[i].cursorRow) << "screen " << i;
        EXPECT_EQ(dos.screens[i].cursorColumn, host.screens[i].cursorColumn) << "screen " << i;
        EXPECT_EQ(dos.screens[i].cursorVisible, host.screens[i].cursorVisible) << "screen " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dosbox, DosScreens,
    testing::Values(
        ScreenCase{"MenuAndHelp", {}, "Down F1 \"x\" Up Esc", "", 0, FlashAfter::Original},
        ScreenCase{"PowerOffQuestionUnderPowerCycle", {}, "Esc Esc Esc F10", "/C", -1, FlashAfter::Original},
        ScreenCase{"PasswordBoxRefusedThenAccepted",
                   {"setup_password = abc"},
                   "Enter \"ab\" F10 Enter \"c\" F10 Esc Esc",
                   "",
                   0,
                   FlashAfter::Original},
        ScreenCase{"SuccessfulUpdate", {}, "Enter F10 F10 Enter Enter Esc", "", 0, FlashAfter::Image},
        ScreenCase{"FailedUpdate", {"fail_write = 3 0x86"}, "Enter F10 F10 Enter Esc", "", 0, FlashAfter::Original},
        ScreenCase{"HelpAtAWarning", {}, "Enter F10 F1 \"x\" Esc Esc", "", 0, FlashAfter::Original},
        // Leaving then asks, and ends in DOS with 1.
        ScreenCase{"OriginalNotReadBackWhole",
                   {"corrupt_read_offset = 0x10000", "corrupt_read_passes = 3 4 5 6 7 8"},
                   "Enter F10 F10 Enter Esc F10",
                   "",
                   1,
                   FlashAfter::Original},
        ScreenCase{
            "CurrentBiosUnreadable", {"fail_read_pass = 2"}, "Enter F10 F10 Enter Esc", "", 0, FlashAfter::Original},
        ScreenCase{"MailboxBufferingFails",
                   {"mailbox = yes", "fail_buffer = 5 0x86"},
                   "Enter F10 F10 Enter Esc",
                   "",
                   0,
                   FlashAfter::Original},
        // Keys that arrive with the one closing Help answer nothing; a second Enter would
        // have gone on past the anti-theft warning, an F10 past the confirmation.
        ScreenCase{
            "KeysTypedWhileHelpIsUpAtAWarning", {}, "Enter F10 F1 Enter+Enter Esc Esc", "", 0, FlashAfter::Original},
        ScreenCase{
            "KeysTypedWhileHelpIsUpAtTheConfirmation", {}, "Enter F1 Enter+F10 Esc Esc", "", 0, FlashAfter::Original},
        // A bank that programs during the update, never in the recovery: under /C the way out
        // is DOS, with the question and the status line saying why.
        ScreenCase{"FlashNotWholeUnderPowerCycle",
                   {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86"},
                   "Enter F10 F10 \"x\" Esc Esc Enter F10",
                   "/C",
                   1,
                   FlashAfter::Neither},
        // The second update's box as first drawn, under the anti-theft warning: its own lines.
        ScreenCase{"SecondUpdateAfterARecovery",
                   {"fail_write = 3 0x86"},
                   "Enter F10 F10 \"x\" Enter F10 F10 \"x\" Esc",
                   "",
                   0,
                   FlashAfter::Original},
        // The key-mismatch warning answered is gone from under the one-way warning, also after Help.
        ScreenCase{"OneWayAfterKeyMismatch",
                   {},
                   "Enter F10 F10 F10 F1 \"x\" Esc Esc",
                   "",
                   0,
                   FlashAfter::Original,
                   [](UpdateMachine& m) {
                       m.running.trailer = 0x01;
                       m.image->marker = {MarkerPlace::At8000, 1};
                   }}),
    testing::PrintToStringParamName());

}  // namespace

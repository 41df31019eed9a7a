// The full-screen interface of QUORIN.COM in DOSBox, whose video BIOS is a real one, against the
// host build on the same notebook: the same screens before every key, exit code and flash.
#include <gtest/gtest.h>

#include <string>

#include "notebook_in_dosbox.h"
#include "tests/support/screen_comparison.h"

namespace {

class DosScreens : public testing::TestWithParam<ScreenCase> {};

TEST_P(DosScreens, MatchTheHostBuild)
{
    const ScreenCase& c = GetParam();
    // DOSBox's processor says GenuineIntel, so the anti-theft warning comes before every update.
    const UpdateMachine machine = ScreenCaseMachine(c, UpdateMachine{}, "GenuineIntel");
    const UpdateResult host = RunScreenCaseOnHost(c, machine);
    const DosUpdateResult dos = RunUpdateInDosbox(machine, ScreenCaseKeys(c), c.arguments);

    ASSERT_FALSE(dos.dosbox.timedOut) << dos.simulatorOutput << dos.dosbox.log;
    ExpectSameAsHost(c, {dos.dosbox.exitCode, dos.dosbox.stoppedOn, dos.dosbox.output, dos.flashAfter, dos.screens},
                     host);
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

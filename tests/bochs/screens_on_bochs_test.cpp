// The full-screen interface of the real QUORIN.COM on Bochs, with Bochs's own VGA BIOS, against the
// host build on the same notebook: the same screens before every key, exit code, console, flash and
// firmware log, on a processor that says GenuineIntel (the anti-theft warning on the road) and on one
// that says AuthenticAMD. FWSIM.COM dumps the screen before each scripted key; the stand-in DOS ends
// the machine once the firmware has taken it down or the keys have run out.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "bochs_machine.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_comparison.h"

namespace {

struct BochsScreenCase {
    ScreenCase screens;
    BochsCpu cpu;
    std::vector<std::string> shows;  // each on some screen: the boxes the keys are meant to reach
    bool waitsOnTheTimer = false;    // the run programs timer channel 2 for its waits
};

const char* const AntiTheftWarning = "Anti-Theft";

bool SomeScreenShows(const std::vector<ScreenDump>& screens, const std::string& text)
{
    for (const ScreenDump& screen : screens) {
        if (screen.Shows(text)) return true;
    }
    return false;
}

void PrintTo(const BochsScreenCase& c, std::ostream* out) { *out << c.screens.name; }

// Channel 2's status byte read back: bits 5-4 the access (3: low, then high byte), bits 3-1 the mode,
// bit 0 BCD counting.
std::string ChannelMode(const std::string& status)
{
    if (status.size() != 2) return "no status: " + status;
    const unsigned long value = std::stoul(status, nullptr, 16);
    return "mode " + std::to_string(value >> 1 & 7) + ", access " + std::to_string(value >> 4 & 3) +
           (value & 1 ? ", BCD" : ", binary");
}

class BochsScreens : public testing::TestWithParam<BochsScreenCase> {};

TEST_P(BochsScreens, MatchTheHostBuild)
{
    const ScreenCase& c = GetParam().screens;
    UpdateMachine notebook;
    notebook.running = QuarterMegabyte("0F.10", 1);
    notebook.image = QuarterMegabyte("0F.20", 2);
    const UpdateMachine machine = ScreenCaseMachine(c, notebook, VendorOf(GetParam().cpu));
    const UpdateResult host = RunScreenCaseOnHost(c, machine);

    const BochsDosRun run = RunOnBochs(UpdateJob(machine, host, ScreenCaseKeys(c), c.arguments, GetParam().cpu));
    std::cout << "Bochs ran " << run.result.seconds
              << " s; while QUORIN.COM ran: " << run.LineAfter("while QUORIN.COM ran: ") << "\n";

    ASSERT_FALSE(run.result.timedOut) << run.Diagnosis();
    const std::string end = run.LineAfter("QUORIN.COM " + c.arguments + ": ");
    const bool halted = end.rfind("halted on ", 0) == 0;
    const int exitCode = end.rfind("exit code ", 0) == 0 ? std::stoi(end.substr(10)) : -1;
    ASSERT_TRUE(halted || exitCode >= 0) << run.Diagnosis();
    const std::string log = run.File("FWSIM.LOG");
    const std::string screens = run.File("SCREENS.TXT");
    const std::string flash = run.File("FLASH.BIN");
    const EmulatedScreens bochs = {exitCode, halted ? end.substr(10) : "", run.File("CONSOLE.TXT"),
                                   std::vector<uint8_t>(flash.begin(), flash.end()),
                                   screens.empty() ? std::vector<ScreenDump>{} : ParseScreenDumps(screens)};
    ExpectSameAsHost(c, bochs, host);
    for (const std::string& text : GetParam().shows) EXPECT_TRUE(SomeScreenShows(bochs.screens, text)) << text;
    if (GetParam().cpu == BochsCpu::Amd) {
        EXPECT_FALSE(SomeScreenShows(bochs.screens, AntiTheftWarning));
    }
    EXPECT_EQ(TextFileLines(log), LogLines(host.run, {"int15 ", "flash ", "int16 ", "power "}));
    EXPECT_TRUE(LimitsWereDropped(run));
    EXPECT_TRUE(NoTimerTickWasLost(run));
    if (GetParam().waitsOnTheTimer) {
        // One-shot waits: mode 0, the count written low then high byte, binary.
        EXPECT_EQ(ChannelMode(run.LineAfter("timer channel 2 status after QUORIN.COM: ")), "mode 0, access 3, binary");
    }
}

// Keys as a person presses them: Enter on Update, F10 past the anti-theft warning (GenuineIntel only)
// and the confirmation, Enter on each result box, Esc in the menu to leave.
INSTANTIATE_TEST_SUITE_P(
    Bochs, BochsScreens,
    testing::Values(
        BochsScreenCase{{"MenuAndHelp", {}, "Down F1 \"x\" Up Esc", "", 0, FlashAfter::Original},
                        BochsCpu::Intel,
                        {"Use the arrow keys"}},
        BochsScreenCase{{"PasswordBoxRefusedThenAccepted",
                         {"setup_password = abc"},
                         "Enter \"ab\" F10 Enter \"c\" F10 Esc Esc",
                         "",
                         0,
                         FlashAfter::Original},
                        BochsCpu::Intel,
                        {"Enter Setup Password", "Invalid password"}},
        BochsScreenCase{{"UpdateComplete", {}, "Enter F10 F10 Enter Enter Esc", "", 0, FlashAfter::Image},
                        BochsCpu::Intel,
                        {AntiTheftWarning, "Update complete"}},
        BochsScreenCase{
            {"UpdateCompleteWithoutTheAntiTheftWarning", {}, "Enter F10 Enter Enter Esc", "", 0, FlashAfter::Image},
            BochsCpu::Amd,
            {"Update complete"}},
        BochsScreenCase{{"FailedTheOriginalRestored",
                         {"fail_write = 3 0x86"},
                         "Enter F10 F10 Enter Esc",
                         "",
                         0,
                         FlashAfter::Original},
                        BochsCpu::Intel,
                        {"Original BIOS restored"}},
        // Leaving then asks, and ends in DOS with 1.
        BochsScreenCase{{"FailedTheOriginalNotRestored",
                         {"corrupt_read_offset = 0x10000", "corrupt_read_passes = 3 4 5 6 7 8"},
                         "Enter F10 F10 Enter Esc F10",
                         "",
                         1,
                         FlashAfter::Original},
                        BochsCpu::Intel,
                        {"could not be restored", "F10 returns to DOS"}},
        BochsScreenCase{{"HelpAtTheAntiTheftWarning", {}, "Enter F10 F1 \"x\" Esc Esc", "", 0, FlashAfter::Original},
                        BochsCpu::Intel,
                        {AntiTheftWarning, "Use the arrow keys"}},
        BochsScreenCase{{"HelpAtTheKeyMismatchWarning",
                         {},
                         "Enter F10 F1 \"x\" Esc Esc",
                         "",
                         0,
                         FlashAfter::Original,
                         [](UpdateMachine& m) { m.running.trailer = 0x01; }},
                        BochsCpu::Amd,
                        {"does not match", "Use the arrow keys"}},
        BochsScreenCase{{"HelpAtTheOneWayWarning",
                         {},
                         "Enter F10 F1 \"x\" Esc Esc",
                         "",
                         0,
                         FlashAfter::Original,
                         [](UpdateMachine& m) {
                             m.image->marker = {MarkerPlace::At8000, 1};
                         }},
                        BochsCpu::Amd,
                        {"prior BIOS versions cannot be installed", "Use the arrow keys"}},
        BochsScreenCase{{"MailboxBufferingFails",
                         {"mailbox = yes", "fail_buffer = 5 0x86"},
                         "Enter F10 F10 Enter Esc",
                         "",
                         0,
                         FlashAfter::Original},
                        BochsCpu::Intel,
                        {"Failure buffering system BIOS"}},
        BochsScreenCase{{"MailboxRefusesTheImage",
                         {"mailbox = yes", "mailbox_acceptance = 0x1234"},
                         "Enter F10 F10 Enter Esc",
                         "",
                         0,
                         FlashAfter::Original},
                        BochsCpu::Intel,
                        {"Error in file content"}},
        BochsScreenCase{{"MailboxUpdates", {"mailbox = yes"}, "Enter F10 Enter Enter Esc", "", 0, FlashAfter::Image},
                        BochsCpu::Amd,
                        {"Update complete"}},
        // Esc in the menu asks about the power-off, F10 cycles the power two seconds later: channel 2
        // times them.
        BochsScreenCase{{"PowerCycleUnderC", {}, "Esc F10", "/C", -1, FlashAfter::Original},
                        BochsCpu::Intel,
                        {"power off the machine"},
                        true}),
    testing::PrintToStringParamName());

// A notebook for the runs that end with the machine halted.
UpdateMachine HaltingMachine()
{
    UpdateMachine machine;
    machine.running = QuarterMegabyte("0F.10", 1);
    machine.image = QuarterMegabyte("0F.20", 2);
    machine.profile = {"cpu_vendor = GenuineIntel", "screen_dump = SCREENS.TXT"};
    return machine;
}

// The firmware powers the machine off and it stays down: the stand-in ends the run at the next timer
// tick, with every file as the host build's run left it.
TEST(BochsHalts, WhenTheFirmwarePowersOff)
{
    const std::string keys = "@100000 Esc @200000 F10";
    UpdateMachine machine = HaltingMachine();
    UpdateMachine hostMachine = machine;
    hostMachine.profile.push_back("keys = " + keys);
    const UpdateResult host = RunUpdate(hostMachine, {"/!"});

    const BochsDosRun run = RunOnBochs(UpdateJob(machine, host, keys, "/!", BochsCpu::Intel));

    ASSERT_FALSE(run.result.timedOut) << run.Diagnosis();
    EXPECT_EQ(run.LineAfter("QUORIN.COM /!: "), "halted on power off");
    EXPECT_EQ(host.run.powerDown, "off");
    EXPECT_EQ(TextFileLines(run.File("FWSIM.LOG")), LogLines(host.run, {"int15 ", "flash ", "int16 ", "power "}));
    EXPECT_EQ(run.File("CONSOLE.TXT"), host.run.output);
    const std::string flash = run.File("FLASH.BIN");
    EXPECT_TRUE(SameBytes(std::vector<uint8_t>(flash.begin(), flash.end()), host.flashAfter));
    EXPECT_EQ(ParseScreenDumps(run.File("SCREENS.TXT")).size(), host.screens.size() - 1);
}

// The program waits for a key the script no longer has: FWSIM's fault ends the run the same way.
TEST(BochsHalts, WhenTheKeysRunOut)
{
    const UpdateMachine machine = HaltingMachine();
    UpdateResult before;
    before.flashBefore = BuildImage(machine.running);
    before.image = BuildImage(*machine.image);

    const BochsDosRun run = RunOnBochs(UpdateJob(machine, before, "@100000 Down", "", BochsCpu::Intel));

    ASSERT_FALSE(run.result.timedOut) << run.Diagnosis();
    EXPECT_EQ(run.LineAfter("QUORIN.COM : "), "halted on fault: ");
    const std::vector<std::string> log = TextFileLines(run.File("FWSIM.LOG"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "int16 10 -> none");
    EXPECT_EQ(log.back(), "fault: the program waits for a key and the key script has none left");
    EXPECT_EQ(ParseScreenDumps(run.File("SCREENS.TXT")).size(), 1u) << "the menu before the one key";
    EXPECT_EQ(run.File("FLASH.BIN"), std::string(before.flashBefore.begin(), before.flashBefore.end()));
}

}  // namespace

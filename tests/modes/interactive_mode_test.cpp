// The interactive mode end to end on the virtual notebook: keys from the profile's script, the
// screens dumped before each key, the exit code, the flash, the firmware calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

// Adds the dump file and the key script to a copy of the machine and runs the update. With one
// dump before each key and one at the end, screens[n] is what the nth key, counted from 0, was
// pressed on, so a script of k keys gives k + 1 screens. Each character in a quoted string counts
// as a key. The indices in the tests below follow from this, so a key added to a script shifts the
// ones after it.
UpdateResult RunInteractive(UpdateMachine machine, const std::string& keys,
                            const std::vector<std::string>& arguments = {})
{
    machine.profile.push_back("screen_dump = SCREENS.TXT");
    machine.profile.push_back("keys = " + SpacedKeys(keys, 100));
    return RunUpdate(machine, arguments);
}

// A notebook that is not Intel's: no anti-theft warning before the update.
UpdateMachine OtherVendor()
{
    // The Intel warning is a box of its own with a key of its own. Without it the first success
    // notice stands at screens[2]; on an Intel machine the same notice is at screens[3].
    UpdateMachine machine;
    machine.profile = {"cpu_vendor = AuthenticAMD"};
    return machine;
}

// Compares whole lines, where LogLines selects by how a line begins, so a line that merely starts
// with the same text is not counted.
size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Checks the first screen by position, row first and then column, counted from 0. In a colour
// attribute the high digit is the background and the low digit the foreground, so 0x07 is grey on
// black and 0x70 the reverse, the highlight and its opposite.
TEST(InteractiveMode, MenuScreenAsDrawn)
{
    const UpdateResult result = RunInteractive(OtherVendor(), "Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    // One key, so the menu before it and the cleared screen after it. Being an ASSERT, it stops
    // the test before an index could run past the end.
    ASSERT_EQ(result.screens.size(), 2u);
    const ScreenDump& menu = result.screens[0];
    EXPECT_EQ(menu.Text(0, 1, 27), "eQuorin BIOS Update Utility");
    EXPECT_EQ(menu.Text(0, 74, 4), "5.19");
    EXPECT_EQ(menu.Attribute(0, 0), 0x1F);
    EXPECT_EQ(menu.Text(1, 2, 13), " System BIOS ");
    EXPECT_EQ(menu.Attribute(1, 2), 0x07) << "the highlighted title with its blanks";
    // The title is 13 cells wide from column 2, so it ends at column 14, and column 15 is the
    // first cell with the bar's own colour.
    EXPECT_EQ(menu.Attribute(1, 15), 0x70);
    // The pull-down takes ten columns, 2 to 11, which makes column 12 the first one to its right,
    // where the shadow is checked below.
    EXPECT_EQ(menu.Text(2, 2, 10), "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510");
    EXPECT_EQ(menu.Text(3, 2, 10), "\u2502 Update \u2502");
    EXPECT_EQ(menu.Attribute(3, 4), 0x07) << "the highlighted item";
    EXPECT_EQ(menu.Text(4, 2, 10), "\u251C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2524");
    EXPECT_EQ(menu.Text(5, 2, 10), "\u2502 Exit   \u2502");
    EXPECT_EQ(menu.Attribute(5, 4), 0x70);
    EXPECT_EQ(menu.Attribute(3, 12), 0x00) << "the shadow right of the pull-down";
    EXPECT_EQ(menu.Attribute(7, 4), 0x00) << "and below it";
    // The shadow under the box is shifted to the right: in row 7 column 4 is already black while
    // column 3 still has the desktop's blue on blue.
    EXPECT_EQ(menu.Attribute(7, 3), 0x11) << "the desktop";
    EXPECT_EQ(menu.Text(24, 1, 18), "Update system BIOS");
    EXPECT_EQ(menu.Text(24, 70, 9), "\u2502 F1=Help");
    EXPECT_FALSE(menu.cursorVisible);
    const ScreenDump& end = result.screens[1];
    EXPECT_EQ(end.Text(0, 0, 10), std::string(10, ' ')) << "the screen is cleared on the way out";
    EXPECT_TRUE(end.cursorVisible);
}

// A script without its closing Esc, which the test adds, and the row where the highlight must then
// stand: 3 for Update, 5 for Exit.
struct KeyCase {
    const char* name;
    std::string keys;
    int row;  // of the highlighted item on the screen before the last key
};

// PrintToStringParamName builds the test names from this output, so a case's name must be unique
// and hold only letters, digits and underscores.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class MenuKeys : public testing::TestWithParam<KeyCase> {};

// The last key of each script is Esc; the screen before it shows where the highlight went.
TEST_P(MenuKeys, MoveTheHighlight)
{
    const KeyCase& c = GetParam();
    const UpdateResult result = RunInteractive(OtherVendor(), c.keys + " Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_GE(result.screens.size(), 2u);
    // The last dump is the cleared screen after Esc; the one before it is the menu as the script's
    // own keys left it.
    const ScreenDump& before = result.screens[result.screens.size() - 2];
    EXPECT_EQ(before.Attribute(c.row, 4), 0x07) << "highlighted";
    // Also checks that the old item lost its highlight. For row 5 this looks at row 3, and the
    // other way round.
    EXPECT_EQ(before.Attribute(c.row == 3 ? 5 : 3, 4), 0x70) << "the other item";
    EXPECT_EQ(before.Text(24, 1, 8), c.row == 3 ? "Update s" : "Exit BIO");
}

// Left and Right return the highlight to the first item: Down goes to row 5, and Right then brings
// it to row 3. If they did nothing, those two cases would end on row 5.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys,
                         testing::Values(KeyCase{"UpWrapsToExit", "Up", 5}, KeyCase{"DownAndBack", "Down Up", 3},
                                         KeyCase{"DownWrapsToUpdate", "Down Down", 3},
                                         KeyCase{"GreyDownLikeDown", "GreyDown", 5},
                                         KeyCase{"LeftAndRightStayOnTheOneMenu", "Down Right", 3},
                                         KeyCase{"LeftToo", "GreyDown Left", 3}),
                         testing::PrintToStringParamName());

// The letter still gives a dump of its own, so the screens before and after it can be compared. A
// redraw with the same content would escape that comparison, which is why the page switches are
// counted too.
TEST(InteractiveMode, ALetterNeitherActsNorRedraws)
{
    const UpdateResult result = RunInteractive(OtherVendor(), "\"a\" Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_EQ(result.screens.size(), 3u);
    EXPECT_EQ(result.screens[0].rows, result.screens[1].rows);
    EXPECT_EQ(Count(LogLines(result.run, {"int10 05"}), "int10 05 page 1"), 1u) << "one full redraw only";
}

TEST(InteractiveMode, EnterOnExitEndsWithCodeZero)
{
    const UpdateResult result = RunInteractive(OtherVendor(), "Down Enter");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    // Opening and leaving the menu must not touch the flash: neither the begin call (8) nor the
    // end call (9) may appear.
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008", "int15 E822 ebx=00000009"}).empty());
}

// The key that closes the help is used up by it. screens[1] is taken with the help open,
// screens[2] after "x" has closed it, and the Esc that follows acts on the menu.
TEST(InteractiveMode, HelpFromTheMenuThenAFullRedraw)
{
    const UpdateResult result = RunInteractive(OtherVendor(), "F1 \"x\" Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_EQ(result.screens.size(), 4u);
    const ScreenDump& help = result.screens[1];
    EXPECT_TRUE(help.Shows("Use the arrow keys to highlight a"));
    EXPECT_EQ(help.Attribute(8, 15), 0x5F) << "the help frame";
    EXPECT_FALSE(result.screens[2].Shows("Use the arrow keys")) << "closed by any key, then redrawn";
}

// The first Esc opens the question, the second cancels it, the third opens it again and F10
// agrees. The run ends in a power-down and not in an exit, hence the false "exited".
TEST(InteractiveMode, EscUnderPowerCycleAsksFirstThenCyclesAfterTwoSeconds)
{
    const UpdateResult result = RunInteractive(OtherVendor(), "Esc Esc Esc F10", {"/c"});
    EXPECT_FALSE(result.run.exited);
    EXPECT_EQ(result.run.powerDown, "cycle") << result.run.fault;
    ASSERT_GE(result.screens.size(), 4u);
    EXPECT_TRUE(result.screens[1].Shows("Are you sure you want to power off the machine?"));
    EXPECT_EQ(result.screens[1].Attribute(5, 4), 0x07) << "\"Exit\" highlighted behind the box";
    EXPECT_FALSE(result.screens[2].Shows("Are you sure")) << "Esc in the box: back to the menu";
    EXPECT_EQ(result.screens[2].Attribute(5, 4), 0x07);
    EXPECT_TRUE(result.screens[3].Shows("Are you sure"));
    const std::vector<TimedLogLine> lines = TimedLogLines(result.run, {"int16 10", "power cycle"});
    ASSERT_GE(lines.size(), 2u);
    // The last two entries are the read of the final key, F10, and the power cycle, so their
    // difference is the pause between the answer and the cycle, with 2 ms allowed either way.
    EXPECT_NEAR(double(lines.back().ms - lines[lines.size() - 2].ms), 2000.0, 2.0);
}

// Enter opens the confirmation, the first F10 accepts it, the second accepts the warning and
// starts the update, the two Enters close the notices, and Esc leaves the menu.
TEST(InteractiveMode, SuccessfulUpdateShowsBothNoticesThenEndsTheFlashAndReturnsToTheMenu)
{
    UpdateMachine machine;  // an Intel notebook: the anti-theft warning comes first
    const UpdateResult result = RunInteractive(machine, "Enter F10 F10 Enter Enter Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
    ASSERT_EQ(result.screens.size(), 7u);
    const ScreenDump& confirm = result.screens[1];
    EXPECT_TRUE(confirm.Shows("Replace the current BIOS ?"));
    EXPECT_EQ(confirm.Text(13, 49, 4), "F.10");
    EXPECT_EQ(confirm.Text(14, 49, 4), "F.20");
    EXPECT_EQ(confirm.Text(24, 1, 9), "68ABC.BIN") << "the file's name on the status line";
    EXPECT_TRUE(result.screens[2].Shows("If your system is enrolled with Intel Anti-Theft (AT), "));
    EXPECT_TRUE(result.screens[3].Shows("The new BIOS will be used the"));
    EXPECT_TRUE(result.screens[4].Shows("Upon restarting, the screen may be blank for a"));
    EXPECT_TRUE(result.screens[5].Shows("Update system BIOS")) << "the menu again, its help text back";
    // With only end calls and key reads kept, the last entry is the read of the final Esc. An end
    // call just before it must have come after the Enter that closed the second notice; made
    // earlier, it would have that key read after it.
    const std::vector<std::string> calls = LogLines(result.run, {"int15 E822 ebx=00000009", "int16 10"});
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "int15 E822 ebx=00000009") << "the flash end call after the notices";
}

TEST(InteractiveMode, FailedUpdateShowsTheFlashErrorKeepsTheOriginalAndCanStartAgain)
{
    UpdateMachine machine = OtherVendor();
    // No count follows the status, so bank 3 refuses each write, also during the recovery. It
    // still holds its old bytes then, which is why the original can be whole again.
    machine.profile.push_back("fail_write = 3 0x86");
    const UpdateResult result = RunInteractive(machine, "Enter F10 Enter Enter Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    // Zero although the update failed, because the original is back. A flash that is not whole
    // gives 1, as a later test checks.
    EXPECT_EQ(result.run.exitCode, 0) << "the interactive mode ends with 0";
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    ASSERT_GE(result.screens.size(), 5u);
    EXPECT_TRUE(result.screens[2].Shows("Failure writing to flash device"));
    EXPECT_TRUE(result.screens[3].Shows("Update system BIOS")) << "back in the menu";
    EXPECT_TRUE(result.screens[4].Shows("Replace the current BIOS ?")) << "Update chosen again";
    // A failed update must still end the flash once. The second confirmation is declined with Esc,
    // so it adds no further call.
    EXPECT_EQ(Count(LogLines(result.run, {"int15 E822 ebx=00000009"}), "int15 E822 ebx=00000009"), 1u);
}

// With no image file the first Enter leads to the error box, "x" makes the program look again and
// fail again, and the first Esc returns to the menu, which the second one leaves.
TEST(InteractiveMode, MissingImageFileAsksAgainUntilEsc)
{
    UpdateMachine machine = OtherVendor();
    machine.image.reset();
    const UpdateResult result = RunInteractive(machine, "Enter \"x\" Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_EQ(result.screens.size(), 5u);
    EXPECT_TRUE(result.screens[1].Shows("Cannot read from disk"));
    EXPECT_TRUE(result.screens[2].Shows("Cannot read from disk")) << "any key but Esc tries again";
    EXPECT_FALSE(result.screens[3].Shows("Cannot read from disk"));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008", "int15 E822 ebx=00000009"}).empty());
}

TEST(InteractiveMode, RefusedPasswordKeepsTheTypedTextThenTheAcceptedOneGoesOn)
{
    UpdateMachine machine = OtherVendor();
    machine.profile.push_back("setup_password = abc");
    // "abd" is refused at screens[6]. The "x" only closes the refusal and is not typed; Backspace
    // then removes the "d", and "c" completes "abc".
    const UpdateResult result = RunInteractive(machine, "Enter \"abd\" Enter F10 \"x\" Backspace \"c\" F10 Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_GE(result.screens.size(), 8u);
    const ScreenDump& empty = result.screens[1];
    EXPECT_TRUE(empty.Shows("Enter Setup Password"));
    EXPECT_EQ(empty.Text(empty.cursorRow, 30, 1), "\u25BA");
    // The field starts at column 32. Three typed characters fill 32 to 34, so the cursor is
    // expected at 35 further down.
    EXPECT_EQ(empty.cursorColumn, 32);
    EXPECT_TRUE(empty.cursorVisible);
    EXPECT_EQ(result.screens[4].Text(13, 32, 3), "***") << "Enter keeps the box open";
    EXPECT_TRUE(result.screens[5].Shows("Enter Setup Password"));
    EXPECT_TRUE(result.screens[6].Shows("Invalid password"));
    const ScreenDump& again = result.screens[7];
    EXPECT_EQ(again.Text(13, 32, 4), "*** ") << "the typed text is kept";
    EXPECT_EQ(again.cursorColumn, 35);
    // Counted from the end: the last dump is the cleared screen, the one before it the menu, and
    // the third from the end the confirmation.
    EXPECT_TRUE(result.screens[result.screens.size() - 3].Shows("Replace the current BIOS ?")) << "accepted";
    EXPECT_TRUE(result.screens[result.screens.size() - 2].Shows("Update system BIOS")) << "declined: the menu";
}

// The field holds 32 characters in columns 32 to 63. When it is full the cursor has no free cell
// to move to and stays on column 63, so the first Backspace has to erase under the cursor and not
// to its left.
TEST(PasswordBox, TheThirtyThirdCharacterBeepsAndBackspaceOnAFullFieldErasesInPlace)
{
    UpdateMachine machine = OtherVendor();
    machine.profile.push_back("setup_password = " + std::string(32, 'p'));
    const UpdateResult result =
        RunInteractive(machine, "Enter \"" + std::string(33, 'p') + "\" Backspace Backspace \"pp\" F10 Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    const std::vector<std::string> bells = LogLines(result.run, {"bell"});
    EXPECT_EQ(bells.size(), 1u) << "the 33rd character";
    // screens[1] is the empty box and screens[1 + n] the box after n characters, so 33 is the full
    // field and 34 the one after the refused character. The two Backspaces give 35 and 36.
    const ScreenDump& full = result.screens[33];
    EXPECT_EQ(full.Text(13, 32, 32), std::string(32, '*'));
    EXPECT_EQ(full.cursorColumn, 63) << "on the last cell";
    const ScreenDump& afterOne = result.screens[35];
    EXPECT_EQ(afterOne.Text(13, 62, 2), "* ") << "the 32nd erased, the cursor stays";
    EXPECT_EQ(afterOne.cursorColumn, 63);
    // From the second Backspace on, erasing works as usual: 31 characters become 30, column 62 is
    // cleared and the cursor moves onto it.
    const ScreenDump& afterTwo = result.screens[36];
    EXPECT_EQ(afterTwo.Text(13, 61, 3), "*  ");
    EXPECT_EQ(afterTwo.cursorColumn, 62);
    // Two erased and two typed again make exactly 32. Had the 33rd character been stored, the
    // password would be one too long and be refused here.
    EXPECT_TRUE(result.screens[39].Shows("Replace the current BIOS ?")) << "32 characters accepted";
}

}  // namespace

namespace {

// A handful of whole screens, cell by cell and attribute by attribute: the menu, the password box,
// the refusal over it, the confirmation, and an error box.
TEST(InteractiveScreens, MatchTheKeptDumps)
{
    UpdateMachine machine = OtherVendor();
    machine.profile.push_back("setup_password = abc");
    machine.profile.push_back("fail_write = 5 0x86");
    // "ab" is refused, Enter closes the refusal, and "c" completes the kept text. The next F10
    // submits the password and the one after it confirms the update, which stops at bank 5.
    const UpdateResult result = RunInteractive(machine, "Enter \"ab\" F10 Enter \"c\" F10 F10 Enter Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_EQ(result.screens.size(), 11u);
    const std::pair<size_t, const char*> kept[] = {
        {0, "menu"}, {1, "password_box_empty"}, {4, "invalid_password"}, {7, "confirm"}, {8, "flash_error"},
    };
    for (const auto& [index, name] : kept) ExpectGolden(result.screens[index], name);
}

// One full redraw per change of the percentage, not one per bank: 256 banks, 0% to 99%.
TEST(InteractiveScreens, ProgressIsRedrawnOnlyWhenItChanges)
{
    UpdateMachine machine = OtherVendor();
    // The larger default layout replaces the small one on both sides. With 32 banks each bank
    // moves the percentage by about 3, so a redraw per bank and a redraw per change would look the
    // same; with 256 banks they differ.
    machine.running = ImageSpec{};
    machine.running.version = "0F.10";
    machine.image = ImageSpec{};
    const UpdateResult result = RunInteractive(machine, "Enter F10 Enter Enter Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
    const size_t flips = LogLines(result.run, {"int10 05"}).size();
    // Menu, confirmation, "Reading file...", 0% to 99%, the menu again, twice each side of the pair.
    EXPECT_GE(flips, 100u);
    // A redraw for each bank would need more than 256 page switches, so the upper limit is the one
    // that catches it; the lower one makes sure that no percentage is skipped.
    EXPECT_LE(flips, 110u);
}

}  // namespace

namespace {

// Help over the password box: the box's frame dimmed (white to light grey) where it shows beside
// the help, then the whole screen afresh.
TEST(InteractiveMode, HelpInsideABoxDimsItsFrameThenRedrawsIt)
{
    UpdateMachine machine = OtherVendor();
    machine.profile.push_back("setup_password = abc");
    const UpdateResult result = RunInteractive(machine, "Enter F1 \"x\" Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    ASSERT_EQ(result.screens.size(), 6u);
    EXPECT_EQ(result.screens[1].Attribute(10, 12), 0x3F) << "the password box's frame";
    const ScreenDump& help = result.screens[2];
    EXPECT_TRUE(help.Shows("Use the arrow keys to highlight a"));
    // Only the low digit changes, from F to 7: the frame's foreground is dimmed and its background
    // stays 3.
    EXPECT_EQ(help.Attribute(10, 12), 0x37) << "dimmed behind the help";
    EXPECT_FALSE(result.screens[3].Shows("Use the arrow keys"));
    EXPECT_EQ(result.screens[3].Attribute(10, 12), 0x3F) << "drawn afresh";
}

// The mailbox's buffering pass shows no percentage; the box is a row shorter while it runs.
TEST(InteractiveMode, MailboxUpdateBuffersWithoutAPercentage)
{
    UpdateMachine machine = OtherVendor();
    machine.profile.push_back("mailbox = yes");
    const UpdateResult result = RunInteractive(machine, "Enter F10 Enter Enter Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
    // Enter and F10 are the only keys before this dump, so the update went from the confirmation
    // to the first notice without stopping at any other box.
    EXPECT_TRUE(result.screens[2].Shows("The new BIOS will be used the"));
}

TEST(PasswordBox, DeleteOnAFullFieldAndF10WithNothingTyped)
{
    UpdateMachine machine = OtherVendor();
    machine.profile.push_back("setup_password = " + std::string(32, 'q'));
    const UpdateResult result =
        RunInteractive(machine, "Enter F10 \"x\" \"" + std::string(32, 'q') + "\" Delete \"q\" F10 Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(result.screens[2].Shows("Invalid password")) << "an empty password is verified, and refused";
    // screens[3] is the empty box after the refusal, so 32 characters later is 35, and Delete
    // gives 36. One more "q" fills the field again and F10 leads to 38.
    const ScreenDump& full = result.screens[35];
    EXPECT_EQ(full.Text(13, 32, 32), std::string(32, '*'));
    const ScreenDump& afterDelete = result.screens[36];
    EXPECT_EQ(afterDelete.Text(13, 63, 1), " ") << "the last character erased where the cursor stands";
    EXPECT_EQ(afterDelete.cursorColumn, 63);
    EXPECT_TRUE(result.screens[38].Shows("Replace the current BIOS ?"));
}

}  // namespace

namespace {

// A bank that programs during the update but never in the recovery: the flash holds neither image.
const std::vector<std::string> RecoveryCannotFinish = {"cpu_vendor = AuthenticAMD", "fail_write = 5 0x86 0 1",
                                                       "fail_write = 20 0x86"};

// True when at least one log line begins with the prefix; "power" therefore also covers the line
// "power cycle".
bool Logged(const QuorinRun& run, const std::string& prefix) { return !LogLines(run, {prefix}).empty(); }

// Then the way out is DOS with exit code 1, whatever /C or /! asked; the status line and the question
// on leaving say why, and the console says it again after the screen is gone.
TEST(InteractiveMode, AFlashNotWholeIsLeftToDosNeverPoweredDown)
{
    for (const char* argument : {"/c", "/!", ""}) {
        UpdateMachine machine;
        // Bank 5 takes the new bytes and bank 20 then stops the update. When the recovery comes to
        // bank 5 it refuses, so new bytes stay among the old ones.
        machine.profile = RecoveryCannotFinish;
        std::vector<std::string> arguments;
        // The empty string stands for a run without arguments. There Esc would normally leave at
        // once, so this round shows that the question comes from the state of the flash and not
        // from a power-down option.
        if (*argument != '\0') arguments.push_back(argument);
        // The error box, the question cancelled, Enter on Exit (Esc left it highlighted), the question answered.
        const UpdateResult result = RunInteractive(machine, "Enter F10 \"x\" Esc Esc Enter F10", arguments);
        ASSERT_TRUE(result.run.exited) << argument << ": " << result.run.powerDown << result.run.fault;
        EXPECT_EQ(result.run.exitCode, 1) << argument;
        EXPECT_FALSE(Logged(result.run, "power")) << argument << ": no power-down call";
        // Error box at 2, menu at 3, question at 4, menu at 5, question at 6, and the end at 7.
        ASSERT_EQ(result.screens.size(), 8u) << argument;
        EXPECT_TRUE(result.screens[2].Shows("The original BIOS could not be restored")) << argument;
        const ScreenDump& menu = result.screens[3];
        EXPECT_EQ(menu.Text(24, 1, 38), "Do not power off: run the update again") << argument;
        const ScreenDump& question = result.screens[4];
        EXPECT_FALSE(question.Shows("Are you sure you want to power off the machine?")) << argument;
        EXPECT_TRUE(question.Shows("F10 returns to DOS and leaves the machine on")) << argument;
        // One kept screen serves all three rounds, so the question must look the same whatever the
        // arguments were.
        ExpectGolden(question, "leave_not_whole");
        EXPECT_TRUE(result.screens[5].Shows("Do not power off: run the update again")) << argument << ": Esc, the menu";
        EXPECT_FALSE(result.screens[5].Shows("F10 returns to DOS")) << argument;
        EXPECT_TRUE(result.screens[6].Shows("F10 returns to DOS")) << argument << ": Exit asks too";
        // Compares the whole console output, so nothing else may be printed before or after these
        // two lines.
        EXPECT_EQ(result.run.output,
                  "Error: failed to recover original BIOS\r\nDo not power off: run the update again\r\n")
            << argument;
    }
}

// A later update that succeeds makes the flash whole: the power-off is offered again.
TEST(InteractiveMode, AnUpdateThatSucceedsAfterwardsBringsThePowerOffBack)
{
    UpdateMachine machine;
    // Three failed attempts, then a recovery whose read-backs never agree; the next try goes well.
    machine.profile = {"cpu_vendor = AuthenticAMD", "fail_write = 3 0x86 3", "corrupt_read_offset = 0x10000",
                       "corrupt_read_passes = 3 4 5"};
    // The first update uses up the three refusals and the three bad read passes, so the second
    // meets neither. "x" closes the error box, and "xx" later closes the two success notices.
    const UpdateResult result = RunInteractive(machine, "Enter F10 \"x\" Enter F10 \"xx\" Esc F10", {"/c"});
    EXPECT_EQ(result.run.powerDown, "cycle") << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
    ASSERT_EQ(result.screens.size(), 10u);
    EXPECT_TRUE(result.screens[2].Shows("Do not power off: run the update again"));
    EXPECT_TRUE(result.screens[3].Shows("Do not power off: run the update again")) << "on the status line";
    EXPECT_TRUE(result.screens[5].Shows("The new BIOS will be used the"));
    EXPECT_TRUE(result.screens[7].Shows("Update system BIOS")) << "the help text back";
    // While the flash was not whole this place would have held the question about returning to
    // DOS. The usual question shows that the success cleared that state, and F10 now cycles the
    // power.
    EXPECT_TRUE(result.screens[8].Shows("Are you sure you want to power off the machine?"));
}

}  // namespace

// The full-screen update's warnings and its mailbox pass, end to end on the virtual notebook: what
// each key at a warning does, that only a key pressed while a question is on the screen answers it,
// and what the progress box shows while the firmware buffers the image and at each new update.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"

namespace {

UpdateResult RunInteractive(UpdateMachine machine, const std::string& keys)
{
    machine.profile.push_back("screen_dump = SCREENS.TXT");
    machine.profile.push_back("keys = " + SpacedKeys(keys, 100));
    return RunUpdate(machine, {});
}

struct WarningCase {
    const char* name;
    std::function<void(UpdateMachine&)> setUp;
    const char* firstLine;   // the warning's
    std::string keysBefore;  // from the menu to the warning
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class WarningKeys : public testing::TestWithParam<WarningCase> {};

// F1 means Help there as everywhere: Help over the warning, then the warning again. Never a flash.
TEST_P(WarningKeys, F1ShowsHelpAndReturnsToTheWarning)
{
    const WarningCase& c = GetParam();
    UpdateMachine machine;
    c.setUp(machine);
    const UpdateResult result = RunInteractive(machine, c.keysBefore + " F1 \"x\" Esc Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008"}).empty()) << "no flash begin call";
    const size_t warning = result.screens.size() - 5;
    ASSERT_TRUE(result.screens[warning].Shows(c.firstLine)) << "the warning before F1";
    const ScreenDump& help = result.screens[warning + 1];
    EXPECT_TRUE(help.Shows("Use the arrow keys to highlight a"));
    const std::vector<std::string>& rows = result.screens[warning].rows;
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& row) { return row.find("F10=Continue, ESC=Cancel") != row.npos; }),
              1)
        << "one question on the screen: one footer";
    const ScreenDump& again = result.screens[warning + 2];
    EXPECT_EQ(again.rows, result.screens[warning].rows) << "the screen as it was before F1";
    EXPECT_EQ(again.attributes, result.screens[warning].attributes);
    EXPECT_TRUE(result.screens[warning + 3].Shows("Update system BIOS")) << "Esc: back in the menu";
}

// And a key that means going on still goes on after Help.
TEST_P(WarningKeys, F10AfterHelpStillGoesOn)
{
    const WarningCase& c = GetParam();
    UpdateMachine machine;
    c.setUp(machine);
    const UpdateResult result = RunInteractive(machine, c.keysBefore + " F1 \"x\" F10 Enter Enter Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Boxes, WarningKeys,
    testing::Values(
        WarningCase{"AntiTheft", [](UpdateMachine&) {}, "If your system is enrolled with Intel Anti-Theft (AT), ",
                    "Enter F10"},
        WarningCase{"KeyMismatch",
                    [](UpdateMachine& m) {
                        m.profile.push_back("cpu_vendor = AuthenticAMD");
                        m.running.trailer = 0x01;
                    },
                    "The key used for signature verification does not match what", "Enter F10"},
        WarningCase{"OneWay",
                    [](UpdateMachine& m) {
                        m.profile.push_back("cpu_vendor = AuthenticAMD");
                        m.image->marker = {MarkerPlace::At8000, 1};
                    },
                    "WARNING: After installing this BIOS version onto the system,", "Enter F10"},
        // The key-mismatch warning answered is gone from under the one-way warning.
        WarningCase{"OneWayAfterKeyMismatch",
                    [](UpdateMachine& m) {
                        m.profile.push_back("cpu_vendor = AuthenticAMD");
                        m.running.trailer = 0x01;
                        m.image->marker = {MarkerPlace::At8000, 1};
                    },
                    "WARNING: After installing this BIOS version onto the system,", "Enter F10 F10"}), testing::PrintToStringParamName());
// clang-format on

// While the mailbox buffers the image, the progress box says so, without a percentage: the warning
// answered before it is gone, and an error box after it is drawn over the progress box.
TEST(MailboxPass, TheBufferingBoxReplacesTheWarning)
{
    UpdateMachine machine;
    machine.profile = {"cpu_vendor = AuthenticAMD", "mailbox = yes", "fail_buffer = 5 0x86"};
    machine.running.trailer = 0x01;
    const UpdateResult result = RunInteractive(machine, "Enter F10 F10 Enter Esc");
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    ASSERT_GE(result.screens.size(), 4u);
    ASSERT_TRUE(result.screens[2].Shows("The key used for signature verification does not match what"));
    const ScreenDump& error = result.screens[3];
    EXPECT_TRUE(error.Shows("Failure buffering system BIOS"));
    EXPECT_TRUE(error.Shows("Nothing was written to the flash device"));
    EXPECT_FALSE(error.Shows("F10=Continue, ESC=Cancel")) << "the warning's frame is gone";
    EXPECT_FALSE(error.Shows("STRONGLY RECOMMENDED"));
}

}  // namespace

namespace {

// Every page the program shows during a run, not only those before keys.
std::vector<ScreenDump> PagesShown(UpdateMachine machine, const std::string& keys)
{
    machine.profile.insert(machine.profile.end(),
                           {"screen_dump = SCREENS.TXT", "screen_dump_pages = yes", "keys = " + SpacedKeys(keys, 100)});
    const UpdateResult result = RunUpdate(machine, {});
    EXPECT_TRUE(result.run.exited) << result.run.fault;
    std::vector<ScreenDump> pages;
    for (const ScreenDump& screen : result.screens)
        if (screen.separator.rfind("page at", 0) == 0) pages.push_back(screen);
    return pages;
}

size_t CountShowing(const std::vector<ScreenDump>& pages, const std::string& text)
{
    size_t count = 0;
    for (const ScreenDump& page : pages) count += page.Shows(text) ? 1 : 0;
    return count;
}

// The recovery's progress says what climbs: the original BIOS going back, not another update.
TEST(ProgressBox, TheRecoverySaysItRestoresTheOriginal)
{
    UpdateMachine machine;
    machine.profile = {"cpu_vendor = AuthenticAMD", "fail_write = 3 0x86"};
    const std::vector<ScreenDump> pages = PagesShown(machine, "Enter F10 Enter Esc");
    ASSERT_FALSE(pages.empty());
    EXPECT_GT(CountShowing(pages, "Restoring the original BIOS..."), 1u) << "from 0% up";
    EXPECT_GT(CountShowing(pages, "Updating system BIOS..."), 1u) << "the attempts before it";
}

// The mailbox's first pass: the box with its second line hidden, 30 x 6 at row 10, column 25.
TEST(ProgressBox, TheBufferingPassIsDrawnWithoutAPercentage)
{
    UpdateMachine machine;
    machine.profile = {"cpu_vendor = AuthenticAMD", "mailbox = yes"};
    const std::vector<ScreenDump> pages = PagesShown(machine, "Enter F10 Enter Enter Esc");
    const ScreenDump* buffering = nullptr;
    for (const ScreenDump& page : pages)
        if (page.Shows("Buffering system BIOS...")) buffering = &page;
    ASSERT_NE(buffering, nullptr) << "the first pass is drawn";
    EXPECT_EQ(buffering->Text(10, 25, 1), "\u2552") << "the top left corner";
    EXPECT_EQ(buffering->Text(15, 54, 1), "\u2518") << "the bottom right corner";
    EXPECT_FALSE(buffering->Shows("%")) << "no percentage";
}

}  // namespace

namespace {

// Keys typed while Help is up, arriving with the key that closes it, answer nothing: the question
// drawn again beneath Help waits for a key pressed while it is on the screen. None of them starts
// the flash.
struct TypedAheadCase {
    const char* name;
    std::function<void(UpdateMachine&)> setUp;
    std::string keys;        // ends with F1, then the keys that come together, then Esc until the menu
    const char* askedAgain;  // shown again before the first Esc
};

void PrintTo(const TypedAheadCase& c, std::ostream* out) { *out << c.name; }

class TypedAheadAtHelp : public testing::TestWithParam<TypedAheadCase> {};

TEST_P(TypedAheadAtHelp, AnswerNothingAndNeverStartTheFlash)
{
    const TypedAheadCase& c = GetParam();
    UpdateMachine machine;
    c.setUp(machine);
    const UpdateResult result = RunInteractive(machine, c.keys);
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008"}).empty()) << "no flash begin call";
    const ScreenDump* firstEsc = nullptr;
    for (const ScreenDump& screen : result.screens)
        if (firstEsc == nullptr && screen.separator.find(" Esc at ") != std::string::npos) firstEsc = &screen;
    ASSERT_NE(firstEsc, nullptr);
    EXPECT_TRUE(firstEsc->Shows(c.askedAgain)) << firstEsc->separator;
    EXPECT_FALSE(firstEsc->Shows("Use the arrow keys")) << "Help is gone";
}

UpdateMachine& Amd(UpdateMachine& m)
{
    m.profile.push_back("cpu_vendor = AuthenticAMD");
    return m;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Questions, TypedAheadAtHelp,
    testing::Values(
        TypedAheadCase{"OneWayWarning", [](UpdateMachine& m) { Amd(m).image->marker = {MarkerPlace::At8000, 1}; },
                       "Enter F10 F1 Enter+F10 Esc Esc", "prior BIOS versions cannot be installed onto the system."},
        TypedAheadCase{"KeyMismatchWarning", [](UpdateMachine& m) { Amd(m).running.trailer = 0x01; },
                       "Enter F10 F1 Enter+F10 Esc Esc", "It is VERY STRONGLY RECOMMENDED that you"},
        // Any key but Esc goes on past the anti-theft warning: a second Enter would.
        TypedAheadCase{"AntiTheftWarning", [](UpdateMachine& m) { m.running.trailer = 0x01; },
                       "Enter F10 F1 Enter+Enter Esc Esc", "If your system is enrolled with Intel Anti-Theft (AT), "},
        TypedAheadCase{"Confirmation", [](UpdateMachine& m) { Amd(m); }, "Enter F1 Enter+F10 Esc Esc",
                       "Replace the current BIOS ?"},
        // From the menu: Enter on Update, then F10 at the confirmation, all typed while Help was up.
        TypedAheadCase{"Menu", [](UpdateMachine& m) { Amd(m); }, "F1 Enter+Enter+F10 Esc", "Update system BIOS"}),
    testing::PrintToStringParamName());
// clang-format on

// Every update starts its box with its own first line: not the recovery's or the buffering pass's
// of the update before it, neither under the warning nor while the file is read.
struct NextUpdateCase {
    const char* name;
    std::vector<std::string> profile;
    std::string keys;            // two updates, then Esc
    const char* lastPassBefore;  // what the first update's box showed last
};

void PrintTo(const NextUpdateCase& c, std::ostream* out) { *out << c.name; }

class NextUpdate : public testing::TestWithParam<NextUpdateCase> {};

TEST_P(NextUpdate, StartsItsProgressBoxAfresh)
{
    const NextUpdateCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = c.profile;
    const std::vector<ScreenDump> pages = PagesShown(machine, c.keys);
    ASSERT_GT(CountShowing(pages, c.lastPassBefore), 0u) << "the first update showed it";
    // The confirmation's page, then the box as first drawn, then "Reading file...".
    size_t updates = 0;
    for (size_t i = 0; i + 2 < pages.size(); ++i) {
        if (!pages[i].Shows("Replace the current BIOS ?")) continue;
        ++updates;
        EXPECT_TRUE(pages[i + 2].Shows("Reading file...")) << pages[i + 2].separator;
        for (const ScreenDump* page : {&pages[i + 1], &pages[i + 2]}) {
            EXPECT_TRUE(page->Shows("Updating system BIOS...")) << "update " << updates << ", " << page->separator;
            EXPECT_FALSE(page->Shows(c.lastPassBefore)) << "update " << updates << ", " << page->separator;
        }
    }
    EXPECT_EQ(updates, 2u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Updates, NextUpdate,
    testing::Values(
        NextUpdateCase{"AfterARecovery", {"cpu_vendor = AuthenticAMD", "fail_write = 3 0x86"},
                       "Enter F10 \"x\" Enter F10 \"x\" Esc", "Restoring the original BIOS..."},
        NextUpdateCase{"AfterMailboxBufferingFailed", {"cpu_vendor = AuthenticAMD", "mailbox = yes", "fail_buffer = 5 0x86"},
                       "Enter F10 \"x\" Enter F10 \"x\" Esc", "Buffering system BIOS..."}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace

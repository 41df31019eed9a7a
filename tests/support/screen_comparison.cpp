// The comparison of an emulator's screens with the host build's, one screen at a time.
#include "tests/support/screen_comparison.h"

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

namespace {

// One text of lines, so that a difference shows as a diff of lines.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    // The last line gets its newline too, so a list with one empty line differs from an empty
    // list.
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// GoogleTest finds this through the argument's type and shows a case by its name instead of its
// raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

std::string ScreenCaseKeys(const ScreenCase& c) { return SpacedKeys(c.keys, 100000); }

UpdateMachine ScreenCaseMachine(const ScreenCase& c, UpdateMachine machine, const std::string& vendor)
{
    machine.profile.insert(machine.profile.end(), c.profile.begin(), c.profile.end());
    // Runs after the case's own profile lines and before the vendor and dump lines are added.
    // Calling an empty std::function would throw, hence the test.
    if (c.setUp) c.setUp(machine);
    machine.profile.push_back("cpu_vendor = " + vendor);
    machine.profile.push_back("screen_dump = SCREENS.TXT");
    return machine;
}

UpdateResult RunScreenCaseOnHost(const ScreenCase& c, const UpdateMachine& machine)
{
    // The keys go into a copy, so the caller's machine stays without them.
    UpdateMachine host = machine;
    host.profile.push_back("keys = " + ScreenCaseKeys(c));
    std::vector<std::string> arguments;
    // The arguments travel as one string; an empty one means no argument at all, not an empty
    // argument.
    if (!c.arguments.empty()) arguments.push_back(c.arguments);
    return RunUpdate(host, arguments);
}

void ExpectSameAsHost(const ScreenCase& c, const EmulatedScreens& emulated, const UpdateResult& host)
{
    if (c.exitCode >= 0) {
        EXPECT_EQ(emulated.exitCode, c.exitCode);
        EXPECT_EQ(host.run.exitCode, c.exitCode);
    } else {
        EXPECT_EQ(emulated.stoppedOn, "power cycle");
        EXPECT_EQ(host.run.powerDown, "cycle");
    }
    EXPECT_EQ(emulated.console, host.run.output) << "the console after the screen is gone";
    EXPECT_TRUE(SameBytes(emulated.flash, host.flashAfter));
    if (c.flash != FlashAfter::Neither) {
        EXPECT_TRUE(SameBytes(emulated.flash, c.flash == FlashAfter::Image ? host.image : host.flashBefore));
    }
    // The host adds the screen as the run ended; the emulators dump only before keys.
    ASSERT_FALSE(host.screens.empty());
    // The check for an empty list has to come first, since size() - 1 would wrap around at zero.
    // Both assertions return from the function on failure, so the loop stays inside both lists:
    // with four host screens, the first three are compared.
    ASSERT_EQ(emulated.screens.size(), host.screens.size() - 1);
    for (size_t i = 0; i < emulated.screens.size(); ++i) {
        EXPECT_EQ(Joined(emulated.screens[i].rows), Joined(host.screens[i].rows)) << "screen " << i;
        EXPECT_EQ(Joined(emulated.screens[i].attributes), Joined(host.screens[i].attributes)) << "screen " << i;
        EXPECT_EQ(emulated.screens[i].cursorRow, host.screens[i].cursorRow) << "screen " << i;
        EXPECT_EQ(emulated.screens[i].cursorColumn, host.screens[i].cursorColumn) << "screen " << i;
        EXPECT_EQ(emulated.screens[i].cursorVisible, host.screens[i].cursorVisible) << "screen " << i;
    }
}

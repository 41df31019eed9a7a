// An image file that changes between its check and its loading (another disk put in while the
// confirmation waits, a flaky read): nothing is written unless the loaded image carries the header
// the check accepted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"

namespace {

struct SwapCase {
    const char* name;
    std::function<std::vector<uint8_t>()> other;  // what the program reads once the file changed
    const char* console;                          // the unattended update's last line
    const char* box;                              // a line of the full screen's box
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

ImageSpec Image() { return SmallImage("0F.20", 2); }

ImageSpec With(std::function<void(ImageSpec&)> change)
{
    ImageSpec spec = Image();
    change(spec);
    return spec;
}

// The image file 68ABC.BIN reads as OTHER.BIN from its second open (batch) or third (full screen).
UpdateMachine Swapped(const SwapCase& c, int open)
{
    UpdateMachine machine;
    machine.profile = {"cpu_vendor = AuthenticAMD", "swap_file = 68ABC.BIN", "swap_file_with = OTHER.BIN",
                       "swap_file_open = " + std::to_string(open)};
    machine.files = {{"OTHER.BIN", c.other()}};
    return machine;
}

class ImageSwap : public testing::TestWithParam<SwapCase> {};

TEST_P(ImageSwap, TheUnattendedUpdateRefusesBeforeTheFlashBegins)
{
    const SwapCase& c = GetParam();
    const UpdateResult result = RunUpdate(Swapped(c, 2), {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008"}).empty()) << "no flash begin call";
    EXPECT_EQ(result.run.output, std::string("Reading file...\r\n") + c.console + "\r\n");
}

TEST_P(ImageSwap, TheFullScreenSaysSoInABox)
{
    const SwapCase& c = GetParam();
    UpdateMachine machine = Swapped(c, 3);
    machine.profile.push_back("screen_dump = SCREENS.TXT");
    machine.profile.push_back("keys = " + SpacedKeys("Enter F10 Esc Esc", 100));
    const UpdateResult result = RunUpdate(machine, {});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008"}).empty()) << "no flash begin call";
    ASSERT_GE(result.screens.size(), 3u);
    EXPECT_TRUE(result.screens[2].Shows(c.box)) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, ImageSwap,
    testing::Values(
        SwapCase{"AnotherFamily", [] { return BuildImage(With([](ImageSpec& s) { s.family = "68ABD"; })); },
                 "Cannot read from disk", "Cannot read from disk"},
        SwapCase{"NoTag", [] { return BuildImage(With([](ImageSpec& s) { s.tag = "$SIX"; })); },
                 "Cannot read from disk", "Cannot read from disk"},
        SwapCase{"AllOnes", [] { return std::vector<uint8_t>(Image().size, 0xFF); }, "Cannot read from disk",
                 "Cannot read from disk"},
        SwapCase{"AnotherVersion", [] { return BuildImage(SmallImage("0F.21", 3)); }, "Cannot read from disk",
                 "Cannot read from disk"},
        // Cut or gone at that moment: refused as before, as a file that cannot be read whole.
        SwapCase{"Cut", [] { return BuildImage(With([](ImageSpec& s) { s.fileLength = 0x1F800; })); },
                 "Error in file content read from disk.\r\nPlease try recreating file or disk.",
                 "Error in file content read from disk."}),
    testing::PrintToStringParamName());
// clang-format on

// The same file read again: the check's and the load's header agree, and the update goes on.
TEST(ImageSwap, TheSameImageReadAgainIsUpdated)
{
    UpdateMachine machine;
    machine.profile = {"swap_file = 68ABC.BIN", "swap_file_with = OTHER.BIN", "swap_file_open = 2"};
    machine.files = {{"OTHER.BIN", BuildImage(Image())}};
    const UpdateResult result = RunUpdate(machine, {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
}

}  // namespace

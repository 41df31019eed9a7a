// The quorin-make-image program, run as a user runs it: options, exit code, the file it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"

namespace {

// Runs the image tool with different options and checks its exit code, its message and the bytes
// it writes. The first test pins the default image down with literal offsets and texts, apart from
// BuildImage; the second pairs options with an ImageSpec and expects the file to equal what
// BuildImage makes of it. The third expects the output file to be absent after each refusal, and
// tells exit code 2, for wrong arguments, from 1, for values that make no image or a path that
// cannot be written.
TEST(QuorinMakeImageTool, DefaultsMakeTheBundledNotebooksImage)
{
    const std::string output = TestFolder() + "68ABC.BIN";
    const ToolRun run = RunTool(QUORIN_IMAGE_TOOL, {output});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "quorin-make-image: wrote " + output +
                              ": 1048576 bytes, header at 0x0FFFC0 ($SIG 0F.20 68ABC), no marker, trailer 0x00, "
                              "no logo area, seed 1\n");
    const std::vector<uint8_t> image = ReadFile(output);
    // Stops the test if the size is wrong, because the lines below reach into the file at fixed
    // offsets near its end.
    ASSERT_EQ(image.size(), 0x100000u);
    // The header takes 32 bytes, from 0xFFFC0 up to but not including 0xFFFE0.
    const std::string header(image.begin() + 0xFFFC0, image.begin() + 0xFFFE0);
    // Tag, version and family are 4 + 5 + 5 = 14 characters with nothing between them; 18 zero
    // bytes fill the header up to 32.
    EXPECT_EQ(header, std::string("$SIG0F.2068ABC") + std::string(18, '\0'));
    // The trailer byte, 11 bytes before the end of the image at 0xFFFF5.
    EXPECT_EQ(image[0x100000 - 11], 0x00);
}

TEST(QuorinMakeImageTool, OptionsGiveTheBytesOfTheSameSpec)
{
    struct Case {
        std::vector<std::string> options;
        ImageSpec spec;  // what the options stand for
    };
    // Starts a spec with the header 0x40 bytes before the end of a 1 MB image, where the tool puts
    // it by default, and then applies the case's change. The changes capture nothing, so they
    // convert to plain function pointers.
    auto spec = [](void (*change)(ImageSpec&)) {
        ImageSpec s;
        s.headerOffset = 0xFFFC0;
        change(s);
        return s;
    };
    const Case cases[] = {
        {{"--size=0x20000", "--family=68AB", "--version=10.05"}, spec([](ImageSpec& s) {
             s.size = 0x20000;
             // The options name no header offset: the tool moves the header with the size, 0x20000
             // - 0x40 = 0x1FFC0, and the spec has to say so itself.
             s.headerOffset = 0x1FFC0;
             s.family = "68AB";
             s.version = "10.05";
         })},
        {{"--size=131072", "--header-offset=0x1F000", "--seed=2"}, spec([](ImageSpec& s) {
             // The option gives this size in decimal: 131072 is 0x20000.
             s.size = 0x20000;
             s.headerOffset = 0x1F000;
             s.seed = 2;
         })},
        {{"--marker=8000", "--marker-flags=1", "--region1-start=0x10000", "--probe-words=1,0x12345678,0xFFFFFFFF,0"},
         spec([](ImageSpec& s) {
             s.marker = {MarkerPlace::At8000, 1};
             s.region1Start = 0x10000;
             // The four words mix decimal and hexadecimal, and the largest one fills all 32 bits.
             s.probeWords = {1, 0x12345678, 0xFFFFFFFF, 0};
         })},
        {{"--marker=start", "--marker-flags=0xFFFF", "--trailer=0x03", "--tag=$SIg"}, spec([](ImageSpec& s) {
             s.marker = {MarkerPlace::AtStart, 0xFFFF};
             s.trailer = 3;
             s.tag = "$SIg";
         })},
        {{"--logo-start=0xF0000", "--logo-size=0x8000", "--file-length=0xFFFFF"}, spec([](ImageSpec& s) {
             s.logo = {0xF0000, 0x8000};
             // One byte short of the 0x100000 image. The file length is a setting of its own, so
             // the image size and the header offset stay as they are.
             s.fileLength = 0xFFFFF;
         })},
        {{"--family=", "--version=F.2", "--file-length=0x110000"}, spec([](ImageSpec& s) {
             // An empty value after '=' counts as a value: it gives an image without a family.
             s.family = "";
             s.version = "F.2";
             // The other direction: a file 0x10000 bytes longer than the image.
             s.fileLength = 0x110000;
         })},
    };
    const std::string output = TestFolder() + "image.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> arguments = c.options;
        // All cases write to the same path, so from the second one on the file is already there;
        // --force is passed for that.
        arguments.insert(arguments.end(), {"--force", output});
        const ToolRun run = RunTool(QUORIN_IMAGE_TOOL, arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The comparison covers the whole file, so an option that also disturbs bytes elsewhere is
        // caught.
        EXPECT_TRUE(SameBytes(ReadFile(output), BuildImage(c.spec)));
    }
}

TEST(QuorinMakeImageTool, ExitCodesAndNoFileWhenRefused)
{
    struct Case {
        std::vector<std::string> arguments;  // "OUT" stands for the output file
        int exitCode;
        std::string printed;  // a piece of what it prints
    };
    const std::string folder = TestFolder();
    // The folder is never created, so opening the file for writing fails although the arguments
    // are in order.
    const std::string unwritable = folder + "no such folder/68ABC.BIN";
    // The limits are tried just past their edge. 133120 is 32.5 times 4096. A 32-byte header at
    // 0xFFFE1 and a logo of 0x8001 bytes at 0xF8000 both end at 0x100001, one byte beyond the
    // image. 0x100000000 is one more than 32 bits hold, and 256 one more than a byte holds.
    const Case cases[] = {
        {{}, 2, "quorin-make-image: OUTPUT is needed"},
        {{"OUT", "OUT"}, 2, "quorin-make-image: only one OUTPUT can be written"},
        {{"--colour=red", "OUT"}, 2, "quorin-make-image: unknown option --colour\n"},
        {{"--seed=1", "--seed=2", "OUT"}, 2, "quorin-make-image: --seed is given twice: give it once\n"},
        {{"--force=yes", "OUT"}, 2, "quorin-make-image: --force takes no value\n"},
        {{"--famly=68ABC", "OUT"}, 2, "quorin-make-image: unknown option --famly; did you mean --family?"},
        {{"--size", "OUT"}, 2, "quorin-make-image: --size takes its value joined by '=': --size=N\n"},
        {{"--size=2G", "OUT"}, 2, "quorin-make-image: --size=2G: --size takes a number of bytes, decimal or 0x"},
        {{"--size=0x", "OUT"}, 2, "quorin-make-image: --size=0x: --size takes a number of bytes"},
        {{"--size=0x100000000", "OUT"}, 2, "--size=0x100000000: --size takes a number of bytes"},
        {{"--trailer=256", "OUT"}, 2, "--trailer=256: --trailer takes a number from 0 to 255"},
        {{"--marker-flags=0x10000", "OUT"}, 2, "--marker-flags takes a 16-bit number"},
        {{"--marker=middle", "OUT"}, 2, "--marker=middle: --marker takes none, start or 8000"},
        {{"--probe-words=1,2,3", "OUT"}, 2, "--probe-words takes four 32-bit numbers with commas between them"},
        {{"--probe-words=1,2,3,4,5", "OUT"}, 2, "--probe-words takes four 32-bit numbers"},
        {{"--size=0x20800", "OUT"}, 1, "quorin-make-image: image size 133120 is no non-zero multiple of 4096"},
        {{"--header-offset=0xFFFE1", "OUT"},
         1,
         "quorin-make-image: header (0x0FFFE1 up to 0x100001) lies beyond the image's end at 0x100000"},
        {{"--logo-start=0xF8000", "--logo-size=0x8001", "OUT"},
         1,
         "quorin-make-image: logo (0x0F8000 up to 0x100001) lies beyond the image's end at 0x100000"},
        {{"--family=68ABCD", "OUT"}, 1, "quorin-make-image: family \"68ABCD\" has 6 characters; it takes up to 5"},
        {{"--tag=$SI", "OUT"}, 1, "quorin-make-image: tag \"$SI\" has 3 characters; it takes exactly 4"},
        {{unwritable}, 1, "quorin-make-image: cannot write " + unwritable},
    };
    const std::string output = folder + "68ABC.BIN";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Clears the path first, so that a file found afterwards can only come from this case.
        // Removing a file that is not there does no harm.
        std::remove(output.c_str());
        const ToolRun run = RunTool(QUORIN_IMAGE_TOOL, WithOutput(c.arguments, output));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        // Holds for both exit codes: a refusal must not leave an empty or partly written image.
        EXPECT_FALSE(FileExists(output));
    }
}

TEST(QuorinMakeImageTool, HelpPrintsTheUsageAndSucceeds)
{
    const ToolRun run = RunTool(QUORIN_IMAGE_TOOL, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Looks for the usage line at the very start of the output, with no error message before it.
    EXPECT_EQ(run.output.rfind("usage: quorin-make-image", 0), 0u) << run.output;
}

}  // namespace

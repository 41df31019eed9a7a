// The flash persists in the profile's flash file: loaded before a run, saved after it however it ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/virtual_notebook.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"

namespace {

// The first term repeats every 256 bytes; the second grows by one every 512, so data shifted by a
// block is noticed. Byte 0 is 0x00, while byte 0x200 is 0x01. A size of 0 gives an empty file.
std::vector<uint8_t> Pattern(uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 5 + (i >> 9));
    return bytes;
}

TEST(FlashFile, LoadsAndSavesTheFlash)
{
    ScratchDirectory scratch;
    const std::string path = WriteFile(scratch.Path(), "FLASH.BIN", Pattern(0x2000));
    // Constructing the notebook does not read the file. Loading and saving are separate calls, so
    // a caller must load before using the contents and save to keep a change.
    VirtualNotebook notebook(ProfileWith({"flash_size = 0x2000", "flash_file = " + path}));
    EXPECT_EQ(notebook.Flash(), std::vector<uint8_t>(0x2000, 0xFF)) << "erased until loaded";
    notebook.LoadFlashFile();
    EXPECT_TRUE(SameBytes(notebook.Flash(), Pattern(0x2000)));
    // The pattern holds 0x0D at this place, so the write is a real change that must show up in the
    // saved file.
    notebook.Flash()[0x1234] = 0x00;
    notebook.SaveFlashFile();
    std::vector<uint8_t> expected = Pattern(0x2000);
    expected[0x1234] = 0x00;
    EXPECT_TRUE(SameBytes(ReadFile(path), expected));
}

TEST(FlashFile, AFileOfAnotherSizeIsAFault)
{
    ScratchDirectory scratch;
    // One byte short, one byte over, and empty: an existing file of 0 bytes is a wrong size, not a
    // missing file to be created.
    for (uint32_t size : {0x1FFFu, 0x2001u, 0u}) {
        const std::string path = WriteFile(scratch.Path(), "FLASH.BIN", Pattern(size));
        VirtualNotebook notebook(ProfileWith({"flash_size = 0x2000", "flash_file = " + path}));
        try {
            notebook.LoadFlashFile();
            // Reached only if the load returned; without it a silent acceptance would let the test
            // pass.
            ADD_FAILURE() << size << " bytes were taken";
        } catch (const MachineFault& fault) {
            EXPECT_EQ(fault.what,
                      "flash file " + path + " holds " + std::to_string(size) + " bytes, the flash has 8192");
        }
    }
}

// A run in a scratch directory: the relative flash_file lies there, created erased when missing.
TEST(FlashFile, ARunCreatesTheMissingFileErasedInItsDirectory)
{
    ScratchDirectory scratch;
    const QuorinRun run = RunIn(scratch.Path(), {"flash_size = 0x10000", "flash_file = FLASH.BIN"}, {"/q"});
    ASSERT_TRUE(run.exited);
    EXPECT_TRUE(SameBytes(ReadFile(scratch.Path() + "/FLASH.BIN"), std::vector<uint8_t>(0x10000, 0xFF)));
    // Looks in the current directory after the run, so it would also fail if the run had left the
    // process inside the scratch directory.
    EXPECT_FALSE(std::filesystem::exists("FLASH.BIN")) << "not in the test's own directory";
}

TEST(FlashFile, ARunThatStopsOnAFaultStillSavesTheFlash)
{
    ScratchDirectory scratch;
    WriteFile(scratch.Path(), "FLASH.BIN", Pattern(0x10000));
    // The password prompt reads a key the script does not have.
    const QuorinRun run = RunQuorin(
        ProfileWith({"flash_size = 0x10000", "flash_file = FLASH.BIN", "setup_password = x"}), {"/u"}, scratch.Path());
    // A fault comes back in the result instead of as an exception, with exited telling it from a
    // normal end.
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.fault, "the program waits for a key and the key script has none left");
    EXPECT_TRUE(SameBytes(ReadFile(scratch.Path() + "/FLASH.BIN"), Pattern(0x10000)));
}

TEST(FlashFile, ARunWithAFileOfAnotherSizeStopsBeforeTheProgramAndLeavesTheFile)
{
    ScratchDirectory scratch;
    WriteFile(scratch.Path(), "FLASH.BIN", Pattern(0x8000));
    // The file holds 0x8000 bytes, the flash 0x10000. The mismatch must stop the run before the
    // save as well; otherwise the 64 KB flash would replace the 32 KB file.
    const QuorinRun run =
        RunQuorin(ProfileWith({"flash_size = 0x10000", "flash_file = FLASH.BIN"}), {"/q"}, scratch.Path());
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.fault, "flash file FLASH.BIN holds 32768 bytes, the flash has 65536");
    EXPECT_TRUE(run.log.empty()) << "the program never ran";
    EXPECT_TRUE(SameBytes(ReadFile(scratch.Path() + "/FLASH.BIN"), Pattern(0x8000)));
}

TEST(FlashFile, ARunInADirectoryThatDoesNotExistIsAFault)
{
    // The directory is not created on demand, nor does the run fall back to the current one.
    const QuorinRun run = RunQuorin(ProfileWith({}), {"/q"}, "/nonexistent/quorin-test");
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.fault, "cannot enter /nonexistent/quorin-test");
}

}  // namespace

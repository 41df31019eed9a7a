// The unattended update (/U) end to end: console text, exit code, the flash afterwards, the calls.
#include <gtest/gtest.h>

#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

const std::string Reading = "Reading file...\r\n";
const std::string OlderImage =
    "\rThis is an older version of BIOS which is not\r\ncompatible with your system configuration\r\n";
const std::string UpdateFailed = "\r\nError: failed to update BIOS\r\n";
const std::string ContentError = "Error in file content read from disk.\r\nPlease try recreating file or disk.\r\n";
const uint32_t SmallBanks = 32;

// Start-up's calls on the default notebook, up to the hand-over.
const std::vector<std::string> StartUpCalls = {
    "int15 E800 ebx=00000000", "int15 530A ebx=00000001", "int15 E822 ebx=0000000C",
    "int15 E863 ebx=00000000", "int15 E822 ebx=0000000B", "flash info x2",
};

std::vector<std::string> After(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, uint32_t offset, uint32_t word)
{
    for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(word >> (8 * i));
    return bytes;
}

TEST(BatchUpdate, BlockPathProgramsVerifiesAndKeepsTheLogoOfAOneMegabyteFlash)
{
    UpdateMachine machine;
    machine.running = ImageSpec{};
    machine.running.version = "0F.10";
    machine.running.seed = 7;
    machine.image = ImageSpec{};
    machine.image->version = "0F.20";
    machine.image->seed = 8;
    machine.profile = {"region4 = 0xF0000 0x10000"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Updating bank", 256) + SuccessText("68ABC.BIN", "F.20"));
    EXPECT_TRUE(SameBytes(result.flashAfter, WithRange(result.image, result.flashBefore, 0xF0000, 0x10000)))
        << "the image everywhere but in the logo area, which keeps the running BIOS's";
    EXPECT_EQ(CallSummary(result.run),
              After(StartUpCalls, {
                                      "int15 E84B ebx=00000005",  // identity, before the password step
                                      "int15 E822 ebx=00000006",  // password verification
                                      "int15 E84B ebx=00000005",  // identity, for the file check
                                      "flash read x32",           // the current flash saved, read twice
                                      "int15 E822 ebx=00000008",  // flash begin
                                      "flash write x256",
                                      "flash read x16",           // verification
                                      "int15 E822 ebx=00000009",  // flash end
                                      "exit 0",
                                  }));
}

TEST(BatchUpdate, VerificationFailureThenSuccessWritesTheImageTwice)
{
    UpdateMachine machine;
    // Read passes 1 and 2 save the current flash; pass 3 is the first read-back.
    machine.profile = {"corrupt_read_passes = 3", "corrupt_read_offset = 0x14000"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Updating bank", SmallBanks) + "\r\n" +
                                     BankLines("Updating bank", SmallBanks) + SuccessText("68ABC.BIN", "F.20"));
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
}

TEST(BatchUpdate, FailedReadBackCountsAsAFailedAttempt)
{
    UpdateMachine machine;
    machine.profile = {"fail_read_pass = 3"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Updating bank", SmallBanks) + "\r\n" +
                                     BankLines("Updating bank", SmallBanks) + SuccessText("68ABC.BIN", "F.20"));
}

TEST(BatchUpdate, ThreeFailedAttemptsWriteTheSavedBiosBackWithTheImagesMarker)
{
    UpdateMachine machine;
    machine.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
    machine.image->marker = OneWayMarker{MarkerPlace::AtStart, 0x0000};  // a marker that asks for nothing
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    std::string attempts;
    for (int i = 0; i < 3; ++i) attempts += BankLines("Updating bank", SmallBanks) + "\r\n";
    EXPECT_EQ(result.run.output, Reading + attempts + "\r\n" + BankLines("Recovering original bank", SmallBanks) +
                                     "\r\nOriginal BIOS restored\r\n");
    EXPECT_TRUE(SameBytes(result.flashAfter, WithWord(result.flashBefore, 0, 0x00005A5A)))
        << "the flash as it was, with the image's marker";
    const std::vector<std::string> calls = CallSummary(result.run);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "int15 E822 ebx=00000009") << "the flash end call after the recovery";
}

struct SkippedCase {
    const char* name;
    std::vector<std::string> profile;
};

void PrintTo(const SkippedCase& c, std::ostream* out) { *out << c.name; }

class VerificationSkips : public testing::TestWithParam<SkippedCase> {};

// A read-back difference where verification does not look: the first attempt stands.
TEST_P(VerificationSkips, DifferenceOutsideTheComparedWords)
{
    UpdateMachine machine;
    machine.profile = GetParam().profile;
    machine.profile.push_back("corrupt_read_passes = 3 4 5");
    const UpdateResult result = RunUpdate(machine, {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Updating bank", SmallBanks) + SuccessText("68ABC.BIN", "F.20"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, VerificationSkips,
    testing::Values(SkippedCase{"Region1", {"corrupt_read_offset = 0x4000"}},
                    SkippedCase{"Region2WhenTheFirmwareSaysSo", {"region2_compare = no", "corrupt_read_offset = 0x14000"}},
                    SkippedCase{"Region3", {"region3 = 0x14000 0x1000", "corrupt_read_offset = 0x14000"}},
                    SkippedCase{"Region4", {"region4 = 0x14000 0x1000", "corrupt_read_offset = 0x14000"}},
                    SkippedCase{"RegionsUnknown", {"regions = no", "corrupt_read_offset = 0x14000"}}),
    testing::PrintToStringParamName());
// clang-format on

// 132 KB of flash: the last 64 KB piece is 4 KB long. The saved copy and the read-back must cover
// it, or the recovery would write stale memory into bank 32.
TEST(BatchUpdate, RecoveryRestoresTheLastShortPieceOfTheFlash)
{
    UpdateMachine machine;
    machine.running.size = 0x21000;
    machine.running.headerOffset = 0x1F000;
    machine.image->size = 0x21000;
    machine.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x20800"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_EQ(result.run.after.readPasses, 6u) << "two saving reads, three read-backs, and the recovery's";
}

struct WriteFaultCase {
    const char* name;
    std::string failWrite;  // fail_write value
    std::string output;     // after "Reading file..."
    int exitCode;
    bool flashIsImage;  // else the flash as it was
    bool flashEnded;
};

void PrintTo(const WriteFaultCase& c, std::ostream* out) { *out << c.name; }

class BatchUpdateWriteFault : public testing::TestWithParam<WriteFaultCase> {};

TEST_P(BatchUpdateWriteFault, EndsAsTheFaultRequires)
{
    const WriteFaultCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = {"fail_write = " + c.failWrite};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, c.exitCode);
    EXPECT_EQ(result.run.output, Reading + c.output);
    EXPECT_TRUE(SameBytes(result.flashAfter, c.flashIsImage ? result.image : result.flashBefore));
    const std::vector<std::string> calls = LogLines(result.run, {"int15 E822 ebx=00000009"});
    EXPECT_EQ(calls.size(), c.flashEnded ? 1u : 0u);
}

std::string Banks(uint32_t count) { return BankLines("Updating bank", count); }
std::string Recovery(uint32_t count) { return "\r\n" + BankLines("Recovering original bank", count); }
const std::string Restored = "\r\nOriginal BIOS restored\r\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchUpdateWriteFault,
    testing::Values(
        // Refused as older before any bank was programmed: nothing to restore, no end call.
        WriteFaultCase{"OlderAtFirstBank", "0 0x58", Banks(1) + OlderImage, 1, false, false},
        // Refused after five banks of the image were programmed: they are written back.
        WriteFaultCase{"OlderAfterFiveBanks", "5 0x59 1", Banks(6) + OlderImage + Recovery(SmallBanks) + Restored, 1,
                       false, true},
        // One failed write: the next attempt programs everything and succeeds.
        WriteFaultCase{"WriteFailsOnce", "3 0x20 1",
                       Banks(4) + UpdateFailed + Banks(SmallBanks) + SuccessText("68ABC.BIN", "F.20"), 0, true, true},
        // Every write of bank 3 fails: three attempts, then the recovery writes every other bank back;
        // bank 3 was never changed, so the read-back finds the flash whole.
        WriteFaultCase{"BankThatNeverTakesAWrite", "3 0x20",
                       Banks(4) + UpdateFailed + Banks(4) + UpdateFailed + Banks(4) + UpdateFailed + Recovery(SmallBanks) +
                           Restored,
                       1, false, true}),
    testing::PrintToStringParamName());
// clang-format on

// Refused as older after bank 2 was programmed, and bank 2 will not go back: the same image would
// be refused again, so the advice is a newer one.
TEST(BatchUpdate, RefusedAsOlderWithABankThatWillNotGoBackAdvisesANewerBios)
{
    UpdateMachine machine;
    machine.profile = {"fail_write = 2 0x86 0 1", "fail_write = 5 0x59"};
    const UpdateResult result = RunUpdate(machine, {"/u"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_EQ(result.run.output, Reading + Banks(6) + OlderImage + Recovery(SmallBanks) +
                                     "\r\nError: failed to recover original BIOS\r\n"
                                     "Do not power off: run the update with a newer BIOS\r\n");
    EXPECT_FALSE(SameBytes(result.flashAfter, result.flashBefore));
}

TEST(BatchUpdate, MailboxPathBuffersUpdatesThenReadsBack)
{
    UpdateMachine machine;
    machine.profile = {"mailbox = yes", "region4 = 0x18000 0x4000"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Buffering bank", SmallBanks) +
                                     BankLines("Updating bank", SmallBanks) + SuccessText("68ABC.BIN", "F.20"));
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image)) << "the mailbox firmware programs the file's logo area";
    EXPECT_EQ(CallSummary(result.run), After(StartUpCalls, {
                                                               "int15 E84B ebx=00000005",
                                                               "int15 E822 ebx=00000006",
                                                               "int15 E84B ebx=00000005",
                                                               "flash read x4",  // saving the current flash, read twice
                                                               "int15 E863 ebx=00000001",
                                                               "int15 E822 ebx=00000008",
                                                               "int15 E863 ebx=00000005 x32",
                                                               "int15 E863 ebx=00000010 x32",
                                                               "flash read x2",  // the read-back: a write may lie
                                                               "int15 E822 ebx=00000009",
                                                               "int15 E863 ebx=00000002",  // at exit
                                                               "exit 0",
                                                           }));
}

TEST(BatchUpdate, MailboxReplyOtherThanTheAcceptanceCodeStopsBeforeTheSecondPass)
{
    UpdateMachine machine;
    machine.profile = {"mailbox = yes", "mailbox_acceptance = 0x1234"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_EQ(result.run.output, Reading + BankLines("Buffering bank", SmallBanks) + "\r" + ContentError);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E863 ebx=00000010", "int15 E822 ebx=00000009"}).empty());
    EXPECT_EQ(LogLines(result.run, {"int15 E863"}).back(), "int15 E863 ebx=00000002") << "ended at exit";
}

// A bank the firmware will not program, asked three times: the saved contents go through both
// passes again, and the read-back finds them whole.
TEST(BatchUpdate, MailboxSecondPassFailureBringsTheSavedBiosBack)
{
    UpdateMachine machine;
    machine.profile = {"mailbox = yes", "fail_write = 2 0x20"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_EQ(result.run.output, Reading + BankLines("Buffering bank", SmallBanks) + BankLines("Updating bank", 3) +
                                     UpdateFailed + "\r\n" + BankLines("Buffering bank", SmallBanks) +
                                     BankLines("Recovering original bank", SmallBanks) + Restored);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_EQ(LogLines(result.run, {"int15 E863 ebx=00000010"}).size(), 2u + 3u + (SmallBanks - 1) + 3u)
        << "banks 0 and 1, bank 2 three times, then the recovery's banks with bank 2 three times again";
    EXPECT_EQ(LogLines(result.run, {"int15 E822 ebx=00000009"}).size(), 1u);
}

// Once: the bank is asked again and the update completes.
TEST(BatchUpdate, MailboxSecondPassRetriesABankThatFailedOnce)
{
    UpdateMachine machine;
    machine.profile = {"mailbox = yes", "fail_write = 2 0x86 1"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Buffering bank", SmallBanks) +
                                     BankLines("Updating bank", SmallBanks) + SuccessText("68ABC.BIN", "F.20"));
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
}

}  // namespace

namespace {

// The saved copy is what a recovery writes back and where the kept logo area comes from: a read
// that differs from the next one must not become it.
TEST(BatchUpdate, SavingReadsThatDifferAreReadAgainUntilTwoAgree)
{
    UpdateMachine machine;
    machine.profile = {"region4 = 0x18000 0x4000", "corrupt_read_passes = 1", "corrupt_read_offset = 0x18010"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Updating bank", SmallBanks) + SuccessText("68ABC.BIN", "F.20"));
    EXPECT_TRUE(SameBytes(result.flashAfter, WithRange(result.image, result.flashBefore, 0x18000, 0x4000)))
        << "the logo area as it was, not as the bad read delivered it";
}

TEST(BatchUpdate, SavingReadsThatNeverAgreeRefuseTheUpdate)
{
    UpdateMachine machine;
    machine.profile = {"corrupt_read_passes = 1 2 3 4", "corrupt_read_offset = 0x10123"};
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_EQ(result.run.output, Reading + "Error: the current BIOS reads differently each time\r\n");
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008", "flash write"}).empty()) << "nothing was begun";
    EXPECT_EQ(result.run.after.readPasses, 4u);
}

}  // namespace

namespace {

// 132 KB: the image file is exactly the flash's size, so its last 64 KB piece is 4 KB long.
TEST(BatchUpdate, AFlashThatIsNotWholePiecesTakesAnImageOfItsExactSize)
{
    UpdateMachine machine;
    machine.running.size = 0x21000;
    machine.running.headerOffset = 0x1F000;
    machine.image->size = 0x21000;
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.run.output, Reading + BankLines("Updating bank", 33) + SuccessText("68ABC.BIN", "F.20"));
    EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
}

}  // namespace

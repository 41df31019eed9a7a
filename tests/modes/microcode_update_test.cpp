// The microcode update (/M): MCU.BIN's first 128 KB into flash offsets 0x10000 and 0x20000.
#include <gtest/gtest.h>

#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

// The whole output of a good run, compared byte for byte. The lone carriage returns put each
// bank's line over the one before, and no line feed follows bank 1, so the closing message
// overwrites it too. A piece refused once and then accepted must give this same text, with no
// trace of the retry.
const std::string Success =
    "Reading New MicroCode...\r\n\rUpdating bank 0\rUpdating bank 1\rThe new Microcode will be used the next time the "
    "machine is powered up\r\n";
// Unlike in Success, each attempt here ends with a line feed, so failed attempts stay on the
// screen one below the other. A count of 0 gives an empty string.
std::string Attempts(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "\rUpdating bank 0\rUpdating bank 1\r\n";
    return text;
}

const std::string ContentError = "Error in file content read from disk.\r\nPlease try recreating file or disk.\r\n";

struct MicrocodeCase {
    const char* name;
    std::vector<std::string> profile;
    std::optional<uint32_t> fileLength;  // none: no MCU.BIN
    std::string output;
    int exitCode;
    // Counts the 64 KB pieces that differ from the old flash at the end of the run, not the writes
    // made: a first piece that was written and then put back counts as 0.
    uint32_t piecesWritten;
};

// PrintToStringParamName builds the test's name from this text, so each name must be unique and
// hold only letters, digits and underscores.
void PrintTo(const MicrocodeCase& c, std::ostream* out) { *out << c.name; }

class MicrocodeUpdate : public testing::TestWithParam<MicrocodeCase> {};

TEST_P(MicrocodeUpdate, WritesTwoPiecesThroughTheBlockPath)
{
    const MicrocodeCase& c = GetParam();
    UpdateMachine machine;
    machine.running = ImageSpec{};  // 1 MB: room for both pieces
    machine.running.seed = 5;
    machine.image.reset();
    machine.profile = c.profile;
    std::vector<uint8_t> microcode;
    // Without a length, microcode stays empty and no file is added; such a case must have
    // piecesWritten 0, or the copy below would read past the end of the vector.
    if (c.fileLength) {
        microcode = MicrocodeFile(*c.fileLength, 3);
        machine.files = {{"MCU.BIN", microcode}};
    }
    const UpdateResult result = RunUpdate(machine, {"/m"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, c.output);
    EXPECT_EQ(result.run.exitCode, c.exitCode);
    // Starting from the old contents makes the comparison cover the whole flash, so a stray write
    // outside the area fails too. Piece 1, for example, is file bytes 0x10000 to 0x1FFFF, expected
    // at flash 0x20000 to 0x2FFFF.
    std::vector<uint8_t> expected = result.flashBefore;
    for (uint32_t piece = 0; piece < c.piecesWritten; ++piece)
        std::copy(microcode.begin() + piece * 0x10000, microcode.begin() + (piece + 1) * 0x10000,
                  expected.begin() + (piece + 1) * 0x10000);
    EXPECT_TRUE(SameBytes(result.flashAfter, expected));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008", "int15 E822 ebx=00000009", "int15 E863 ebx=00000001",
                                      "int15 E863 ebx=00000005", "int15 E822 ebx=00000010"})
                    .empty())
        << "no begin or end call, no mailbox transfer, no pre-step";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, MicrocodeUpdate,
    testing::Values(
        MicrocodeCase{"Exactly128KB", {}, 131072, Success, 0, 2},
        MicrocodeCase{"LongerFileIsReadOnlyTo128KB", {}, 200000, Success, 0, 2},
        MicrocodeCase{"MailboxMachineStillUsesTheBlockPath", {"mailbox = yes"}, 131072, Success, 0, 2},
        MicrocodeCase{"OneByteShort", {}, 131071, ContentError, 1, 0},
        MicrocodeCase{"MissingFile", {}, std::nullopt, "Cannot read from disk\r\n", 1, 0},
        MicrocodeCase{"BatteryPower", {"ac_line = 0"}, 131072,
                      "The computer must be running on AC\r\npower to perform this operation\r\n", 1, 0},
        // Refused once, the piece is asked again.
        MicrocodeCase{"SecondPieceRefusedOnce", {"fail_write = 32 0x86 1"}, 131072, Success, 0, 2},
        // Always refused: three attempts, then the saved first piece goes back and the area reads as before.
        MicrocodeCase{"SecondPieceRefused", {"fail_write = 32 0x86"}, 131072,
                      "Reading New MicroCode...\r\n" + Attempts(3) +
                          "\r\n\rRecovering original bank 0\rRecovering original bank 1\r\nOriginal Microcode restored\r\n",
                      1, 0}),
    testing::PrintToStringParamName());
// clang-format on

// A flash that ends inside the area would take the first piece and refuse the second.
TEST(MicrocodeUpdate, RefusedWhenTheFlashEndsBeforeTheArea)
{
    // The flash ends at 0x20000: the piece for 0x10000 would just fit, and the one for 0x20000
    // would start right at the end.
    UpdateMachine machine;  // 128 KB
    machine.image.reset();
    // The file has its full length, so the refusal can't come from the content check.
    machine.files = {{"MCU.BIN", MicrocodeFile(131072, 3)}};
    const UpdateResult result = RunUpdate(machine, {"/m"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, 1);
    // The exact match also shows that neither the reading message nor a bank line was printed
    // before the refusal.
    EXPECT_EQ(result.run.output, "This version of Quorin is designed for newer machines\r\n");
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
}

}  // namespace

// The command block as the firmware sees it, and the information command.
#include <gtest/gtest.h>

#include "engine/flash_transfer.h"
#include "engine/password.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"

namespace {

uint8_t BlockByte(uint32_t offset) { return ReadPhysByte(LinearAddress(FlashCommandBlock) + offset); }

// Returns void because ASSERT_NE can only be used in a function without a return value. The
// notebook has to be installed before this is called.
void AllocateBlocks()
{
    TransferBuffer.segment = DosAllocate(TransferBufferSize);
    FlashCommandBlock.segment = DosAllocate(FlashCommandBlockSize);
    ASSERT_NE(TransferBuffer.segment, 0);
    ASSERT_NE(FlashCommandBlock.segment, 0);
}

TEST(RequestRomInfo, BuildsTheBlockAndTakesTheFlashSize)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({"flash_size = 0x200000"});
    AllocateBlocks();
    // Gives a, c, e and g at offsets 0, 2, 4 and 6 and zero elsewhere, so a shifted or shortened
    // copy is noticed.
    for (uint8_t i = 0; i < PasswordBufferSize; ++i) PasswordBuffer[i] = i % 2 == 0 && i < 8 ? uint8_t('a' + i) : 0;
    // Filled with a nonzero byte, so each zero found later was written by the request and not left
    // from before.
    for (uint32_t i = 0; i < FlashCommandBlockSize; ++i) WritePhysByte(LinearAddress(FlashCommandBlock) + i, 0xEE);

    ASSERT_TRUE(RequestRomInfo());
    EXPECT_EQ(LastFlashStatus, 0);
    EXPECT_EQ(FlashBlockSizeField(), 0x200000u);
    const char signature[] = "ROMIMAGE";
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(BlockByte(i), uint8_t(signature[i]));
    const uint32_t buffer = LinearAddress(TransferBuffer);
    // The transfer buffer's linear address is stored low byte first at offsets 8 to 11.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(BlockByte(8 + i), uint8_t(buffer >> (8 * i)));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(BlockByte(16 + i), 0);
    EXPECT_EQ(BlockByte(24), 0);
    EXPECT_EQ(BlockByte(25), 0);
    EXPECT_EQ(BlockByte(26), 0) << "the unused fields are cleared, whatever was there";
    for (uint32_t i = 0; i < PasswordBufferSize; ++i) EXPECT_EQ(BlockByte(28 + i), PasswordBuffer[i]) << i;
    // The password field takes 66 bytes, 28 to 93; from here zeros run up to the checksum at 110.
    for (uint32_t i = 94; i < 110; ++i) EXPECT_EQ(BlockByte(i), 0) << i;
}

// The firmware takes the block only when its bytes sum to zero.
TEST(IssueFlashCommand, ChecksumMakesTheBlockValidForAnyContents)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    AllocateBlocks();
    // A password byte of 0, 1 and FFh: the sum before the checksum varies.
    for (uint8_t fill : {0x00, 0x01, 0xFF}) {
        // Changes the block's sum by 0, 1 or 255, so a fixed checksum could not suit all three
        // rounds.
        PasswordBuffer[2] = fill;
        EXPECT_TRUE(RequestRomInfo()) << int(fill);
        EXPECT_EQ(LastFlashStatus, 0) << int(fill);
    }
}

TEST(IssueFlashCommand, FirmwareFindsTheBlockOnlyByItsSignatureAndChecksum)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    AllocateBlocks();
    ASSERT_TRUE(RequestRomInfo());
    // Spoil the checksum after it was computed: the firmware no longer recognises the block.
    const uint32_t checksum = LinearAddress(FlashCommandBlock) + 110;
    // The bytes now sum to 1 modulo 256 instead of 0, with the signature untouched.
    WritePhysByte(checksum, uint8_t(ReadPhysByte(checksum) + 1));
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x0A;
    regs.ds = 0xF000;
    // The interrupt is called directly, because RequestRomInfo would build the block again with a
    // matching checksum.
    CallInterrupt(0x15, regs);
    EXPECT_EQ(regs.carry, 1);
    EXPECT_EQ(regs.a.h, 0x82) << "no command block found";
}

}  // namespace

// The clean-up at exit leaves no copy of the setup password behind.
#include <gtest/gtest.h>

#include "engine/exit_cleanup.h"
#include "engine/flash_transfer.h"
#include "engine/password.h"
#include "platform/firmware.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"

namespace {

TEST(ExitCleanup, WipesThePasswordBufferAndTheCommandBlocksCopyBeforeFreeing)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({"setup_password = abc"});
    MailboxPresent = false;
    TransferBuffer.segment = DosAllocate(TransferBufferSize);
    FlashCommandBlock.segment = DosAllocate(FlashCommandBlockSize);
    // Taken now because the clean-up sets the segment to 0, after which the block's old place
    // could no longer be worked out.
    const uint32_t block = LinearAddress(FlashCommandBlock);
    const char typed[] = "abc";
    // Each character takes two bytes, so the letters go to offsets 0, 2 and 4.
    for (uint8_t i = 0; i < 3; ++i) PasswordBuffer[2 * i] = uint8_t(typed[i]);
    PasswordLength = 3;
    ASSERT_TRUE(RequestRomInfo()) << "the firmware took the password from the block";
    // Shows that the block really held a copy; without it the zeros checked below would prove
    // nothing.
    ASSERT_EQ(Notebook().ReadByte(block + BlockPassword), 'a');

    ExitCleanup();

    for (uint8_t i = 0; i < PasswordBufferSize; ++i) {
        EXPECT_EQ(PasswordBuffer[i], 0) << i;
        // Reads the memory of a block already freed, where an unwiped password would still be
        // found.
        EXPECT_EQ(Notebook().ReadByte(block + BlockPassword + i), 0) << i;
    }
    EXPECT_EQ(PasswordLength, 0);
    EXPECT_EQ(Notebook().BlocksInUse(), 0);
    EXPECT_EQ(FlashCommandBlock.segment, 0);
}

}  // namespace

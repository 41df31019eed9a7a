// The clean-up that runs at every exit: blocks freed, flat real mode left, files closed, mailbox ended.
#include "engine/exit_cleanup.h"

#include "base/open_files.h"
#include "engine/flash_transfer.h"
#include "engine/password.h"
#include "platform/firmware.h"
#include "platform/platform.h"

namespace {

void FreeBlock(DosBlock& block)
{
    if (block.segment == 0) return;
    DosFree(block.segment);
    block.segment = 0;
}

}  // namespace

void ExitCleanup()
{
    WipePassword();  // before the block that holds a copy is handed back to DOS
    FreeBlock(TransferBuffer);
    FreeBlock(FlashCommandBlock);
    FreeBlock(MailboxHeaderRecord);
    SetFlatMode(false);
    CloseOpenFiles();
    if (MailboxPresent) MailboxCommand(2);
}

// Flash transfers through the firmware: the command block, the information command, the mailbox.
#include "engine/flash_transfer.h"

#include "engine/password.h"
#include "engine/physical_copy.h"
#include "platform/firmware.h"
#include "platform/phys_fields.h"

DosBlock TransferBuffer;
DosBlock FlashCommandBlock;
DosBlock MailboxHeaderRecord;

uint32_t ImageSize;
uint8_t LastFlashStatus;
uint16_t MailboxReply;
bool WritePreStep;

namespace {

const char BlockSignatureText[8] = {'R', 'O', 'M', 'I', 'M', 'A', 'G', 'E'};

uint32_t BlockField(uint8_t offset) { return LinearAddress(FlashCommandBlock) + offset; }

void StoreChecksum()
{
    uint8_t sum = 0;
    for (uint8_t i = 0; i < BlockChecksum; ++i) sum = uint8_t(sum + ReadPhysByte(BlockField(i)));
    WritePhysByte(BlockField(BlockChecksum), uint8_t(0u - sum));
}

void CopyPasswordIntoBlock()
{
    for (uint8_t i = 0; i < PasswordBufferSize; ++i) WritePhysByte(BlockField(BlockPassword + i), PasswordBuffer[i]);
}

// Later commands change only these fields; signature and the rest stay from the information command.
bool IssueTransfer(uint32_t bufferAddress, uint32_t flashOffset, uint32_t size, uint16_t command)
{
    PutPhys32(BlockField(BlockBufferAddress), bufferAddress);
    PutPhys32(BlockField(BlockFlashOffset), flashOffset);
    PutPhys32(BlockField(BlockSize), size);
    PutPhys16(BlockField(BlockCommand), command);
    CopyPasswordIntoBlock();
    return IssueFlashCommand();
}

enum : uint8_t { MailboxHeaderLength = 16 };

// The mailbox path: header, password and (unless omitted) the bank, then the command.
bool SendBankThroughMailbox(uint16_t bank, bool dataOmitted)
{
    const uint32_t header = LinearAddress(MailboxHeaderRecord);
    const uint16_t passwordBytes = uint16_t(2 * PasswordLength);
    PutPhys16(header, 0x0100);
    PutPhys32(header + 2, BankSize);
    PutPhys32(header + 6, uint32_t(bank) * BankSize);
    PutPhys32(header + 10, BankChecksum());
    PutPhys16(header + 14, passwordBytes);
    CopyToPhysical(header, FirmwareMailbox, 0, MailboxHeaderLength);
    for (uint16_t i = 0; i < passwordBytes; ++i)
        WritePhysByte(FirmwareMailbox + MailboxHeaderLength + i, PasswordBuffer[i]);
    if (dataOmitted) return MailboxCommand(MailboxProgramBank);
    CopyToPhysical(LinearAddress(TransferBuffer), FirmwareMailbox, MailboxHeaderLength + passwordBytes, BankSize);
    return MailboxCommand(MailboxTakeBank);
}

}  // namespace

bool IssueFlashCommand()
{
    const bool isWrite =
        ReadPhysByte(BlockField(BlockCommand)) == FlashCommandWrite && ReadPhysByte(BlockField(BlockCommand + 1)) == 0;
    if (WritePreStep && isWrite) FlashWritePreStep();
    StoreChecksum();
    return RunFlashCommand(LastFlashStatus);
}

bool RequestRomInfo()
{
    FillPhys(BlockField(0), 0, FlashCommandBlockSize);
    for (uint8_t i = 0; i < sizeof BlockSignatureText; ++i)
        WritePhysByte(BlockField(BlockSignature + i), uint8_t(BlockSignatureText[i]));
    return IssueTransfer(LinearAddress(TransferBuffer), 0, FlashPieceSize, FlashCommandInformation);
}

uint32_t FlashBlockSizeField() { return GetPhys32(BlockField(BlockSize)); }

bool MailboxCommand(uint16_t command) { return MailboxCall(command, LastFlashStatus, MailboxReply); }

// The last piece is shorter when ImageSize is not a multiple of 64 KB; it is read too, so the
// saved copy and the read-back cover the whole flash.
bool ReadFlash(uint32_t base) { return ReadFlashRange(base, 0, ImageSize); }

bool ReadFlashRange(uint32_t base, uint32_t first, uint32_t size)
{
    for (uint32_t offset = first; offset < first + size; offset += FlashPieceSize) {
        const uint32_t left = first + size - offset;
        if (!IssueTransfer(base + offset, offset, left < FlashPieceSize ? left : FlashPieceSize, FlashCommandRead))
            return false;
    }
    return true;
}

bool WriteFromTransferBuffer(uint32_t flashOffset, uint32_t size)
{
    return IssueTransfer(LinearAddress(TransferBuffer), flashOffset, size, FlashCommandWrite);
}

bool WriteBank(uint16_t bank, bool dataOmitted)
{
    CopyFromPhysical(LinearAddress(TransferBuffer), NewImageArea, uint32_t(bank) * BankSize, BankSize);
    if (!MailboxPresent) return WriteFromTransferBuffer(uint32_t(bank) * BankSize, BankSize);
    return SendBankThroughMailbox(bank, dataOmitted);
}

uint32_t BankChecksum()
{
    const uint32_t buffer = LinearAddress(TransferBuffer);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < BankSize; i += 4) sum += ReadPhysDword(buffer + i);
    return sum;
}

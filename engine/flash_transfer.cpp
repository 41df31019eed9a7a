// Flash transfers through the firmware: the command block, the information command, the mailbox.
#include "engine/flash_transfer.h"

#include "engine/password.h"
#include "platform/firmware.h"
#include "platform/platform.h"

DosBlock TransferBuffer;
DosBlock FlashCommandBlock;
DosBlock MailboxHeaderRecord;

uint32_t ImageSize;
uint8_t LastFlashStatus;
uint16_t MailboxReply;
bool WritePreStep;

namespace {

constexpr char BlockSignatureText[8] = {'R', 'O', 'M', 'I', 'M', 'A', 'G', 'E'};

// The block's fields, built here and handed over whole, so nothing the firmware writes into its copy
// outlives a command. It never holds the signature: the firmware looks for the block by signature and
// checksum in all of conventional memory, and must not find this copy.
uint8_t BlockImage[FlashCommandBlockSize];

// Byte sums that change only when the password is taken: the signature's and that of the bytes from
// the password to the checksum. A command then sums just the fields it sets.
constexpr uint8_t SignatureSum()
{
    uint8_t sum = 0;
    for (char c : BlockSignatureText) sum = uint8_t(sum + c);
    return sum;
}
constexpr uint8_t BlockSignatureSum = SignatureSum();
uint8_t PasswordPartSum;

// Mailbox checksums of the banks the first pass sent, for the second pass that sends none.
uint32_t SentBankSums[WorkAreaSpacing / BankSize];

void PutWord(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void PutDword(uint8_t* at, uint32_t value)
{
    PutWord(at, uint16_t(value));
    PutWord(at + 2, uint16_t(value >> 16));
}

bool BlockCommandIs(uint16_t command)
{
    return BlockImage[BlockCommand] == uint8_t(command) && BlockImage[BlockCommand + 1] == uint8_t(command >> 8);
}

void StoreChecksum()
{
    uint8_t sum = uint8_t(BlockSignatureSum + PasswordPartSum);
    for (uint8_t i = sizeof BlockSignatureText; i < BlockPassword; ++i) sum = uint8_t(sum + BlockImage[i]);
    BlockImage[BlockChecksum] = uint8_t(0u - sum);
}

// Later commands change only these fields; signature and the rest stay from the information command,
// the password from the last TakePasswordIntoBlock.
bool IssueTransfer(uint32_t bufferAddress, uint32_t flashOffset, uint32_t size, uint16_t command)
{
    PutDword(BlockImage + BlockBufferAddress, bufferAddress);
    PutDword(BlockImage + BlockFlashOffset, flashOffset);
    PutDword(BlockImage + BlockSize, size);
    PutWord(BlockImage + BlockCommand, command);
    return IssueFlashCommand();
}

bool WriteTransferBuffer(uint32_t flashOffset, uint32_t size)
{
    return IssueTransfer(LinearAddress(TransferBuffer), flashOffset, size, FlashCommandWrite);
}

// MailboxHeader field offsets (little-endian).
enum : uint8_t {
    HeaderVersion = 0,
    HeaderBankSize = 2,
    HeaderFlashOffset = 6,
    HeaderChecksum = 10,
    HeaderPasswordBytes = 14,
    MailboxHeaderLength = 16,
};

// The mailbox path: header, password and (unless omitted) the bank, then the command.
bool SendBankThroughMailbox(uint16_t bank, bool dataOmitted)
{
    const uint32_t header = LinearAddress(MailboxHeaderRecord);
    const uint16_t passwordBytes = uint16_t(2 * PasswordLength);
    const uint32_t bankData = NewImageArea + uint32_t(bank) * BankSize;
    if (!dataOmitted) SentBankSums[bank] = SumPhysicalDwords(bankData, BankSize);
    uint8_t fields[MailboxHeaderLength];
    PutWord(fields + HeaderVersion, 0x0100);
    PutDword(fields + HeaderBankSize, BankSize);
    PutDword(fields + HeaderFlashOffset, uint32_t(bank) * BankSize);
    PutDword(fields + HeaderChecksum, SentBankSums[bank]);
    PutWord(fields + HeaderPasswordBytes, passwordBytes);
    WriteProgramToPhysical(header, fields, MailboxHeaderLength);
    CopyPhysical(FirmwareMailbox, header, MailboxHeaderLength);
    WriteProgramToPhysical(FirmwareMailbox + MailboxHeaderLength, PasswordBuffer, passwordBytes);
    if (dataOmitted) return MailboxCommand(MailboxProgramBank);
    CopyPhysical(FirmwareMailbox + MailboxHeaderLength + passwordBytes, bankData, BankSize);
    return MailboxCommand(MailboxTakeBank);
}

}  // namespace

bool IssueFlashCommand()
{
    const bool isWrite = BlockCommandIs(FlashCommandWrite);
    const bool isInformation = BlockCommandIs(FlashCommandInformation);
    StoreChecksum();
    const uint32_t block = LinearAddress(FlashCommandBlock);
    WriteProgramToPhysical(block, BlockImage, FlashCommandBlockSize);
    WriteProgramToPhysical(block + BlockSignature, BlockSignatureText, sizeof BlockSignatureText);
    if (WritePreStep && isWrite) FlashWritePreStep();
    const bool done = RunFlashCommand(LastFlashStatus);
    // The information command answers in the size field; every other command sets that field anew.
    if (isInformation) ReadPhysicalToProgram(BlockImage + BlockSize, block + BlockSize, 4);
    return done;
}

void TakePasswordIntoBlock()
{
    for (uint8_t i = 0; i < PasswordBufferSize; ++i) BlockImage[BlockPassword + i] = PasswordBuffer[i];
    uint8_t sum = 0;
    for (uint8_t i = BlockPassword; i < BlockChecksum; ++i) sum = uint8_t(sum + BlockImage[i]);
    PasswordPartSum = sum;
}

bool RequestRomInfo()
{
    for (uint8_t& byte : BlockImage) byte = 0;
    TakePasswordIntoBlock();
    return IssueTransfer(LinearAddress(TransferBuffer), 0, FlashPieceSize, FlashCommandInformation);
}

uint32_t FlashBlockSizeField()
{
    uint32_t size = 0;
    for (uint8_t i = 4; i > 0; --i) size = size << 8 | BlockImage[BlockSize + i - 1];
    return size;
}

bool MailboxCommand(uint16_t command) { return MailboxCall(command, LastFlashStatus, MailboxReply); }

// The last piece is shorter when ImageSize is not a multiple of 64 KB; it is read too, so the
// saved copy and the read-back cover the whole flash.
bool ReadFlash(uint32_t base) { return ReadFlashRange(base, 0, ImageSize); }

bool ReadFlashRange(uint32_t base, uint32_t first, uint32_t size)
{
    TakePasswordIntoBlock();
    for (uint32_t offset = first; offset < first + size; offset += FlashPieceSize) {
        const uint32_t left = first + size - offset;
        if (!IssueTransfer(base + offset, offset, left < FlashPieceSize ? left : FlashPieceSize, FlashCommandRead))
            return false;
    }
    return true;
}

bool WriteFromTransferBuffer(uint32_t flashOffset, uint32_t size)
{
    TakePasswordIntoBlock();
    return WriteTransferBuffer(flashOffset, size);
}

// The block path takes the bank from TransferBuffer; the mailbox path from NewImageArea directly.
bool WriteBank(uint16_t bank, bool dataOmitted)
{
    if (MailboxPresent) return SendBankThroughMailbox(bank, dataOmitted);
    CopyPhysical(LinearAddress(TransferBuffer), NewImageArea + uint32_t(bank) * BankSize, BankSize);
    return WriteTransferBuffer(uint32_t(bank) * BankSize, BankSize);
}

// Flash transfers through the firmware: the command block, the information command, the mailbox.
#include "engine/flash_transfer.h"

#include "core/password.h"
#include "engine/phys_fields.h"
#include "platform/firmware.h"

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

// The flash service calls (E822h) carry DS = F000h and ECX with its upper half zero.
void CallFlashService(uint8_t function, Registers& regs)
{
    regs.a.x = 0xE822;
    regs.b.l = function;
    regs.ds = FirmwareDataSegment;
    CallFirmware(regs);
}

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

}  // namespace

bool IssueFlashCommand()
{
    const bool isWrite = ReadPhysByte(BlockField(BlockCommand)) == FlashCommandWrite &&
                         ReadPhysByte(BlockField(BlockCommand + 1)) == 0;
    if (WritePreStep && isWrite) {
        Registers preStep = {};
        CallFlashService(0x10, preStep);
    }
    StoreChecksum();
    Registers regs = {};
    CallFlashService(0x0A, regs);
    LastFlashStatus = regs.a.h;
    return !regs.carry;
}

bool RequestRomInfo()
{
    FillPhys(BlockField(0), 0, FlashCommandBlockSize);
    for (uint8_t i = 0; i < sizeof BlockSignatureText; ++i) WritePhysByte(BlockField(BlockSignature + i), uint8_t(BlockSignatureText[i]));
    CopyPasswordIntoBlock();
    PutPhys32(BlockField(BlockBufferAddress), LinearAddress(TransferBuffer));
    PutPhys32(BlockField(BlockFlashOffset), 0);
    PutPhys32(BlockField(BlockSize), 0x10000);
    PutPhys16(BlockField(BlockCommand), FlashCommandInformation);
    return IssueFlashCommand();
}

uint32_t FlashBlockSizeField() { return GetPhys32(BlockField(BlockSize)); }

bool MailboxCommand(uint16_t command)
{
    Registers regs = {};
    regs.a.x = 0xE863;
    regs.b.x = command;
    regs.ds = FirmwareDataSegment;
    CallFirmware(regs);
    LastFlashStatus = regs.a.h;
    MailboxReply = regs.d.x;
    return !regs.carry;
}

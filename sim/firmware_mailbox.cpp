// The mailbox path (E863h): a buffering pass takes every bank into a staging store, then each bank
// is programmed from there. The header at the mailbox address:
//   +0 u16 0100h, +2 u32 1000h, +6 u32 flash offset, +10 u32 checksum of the bank's 1024 words,
//   +14 u16 password length in bytes (2 per character), +16 the password in the firmware's form, then
//   (command 5) the bank's 4096 bytes.
#include "sim/firmware_answers.h"
#include "sim/firmware_model.h"

namespace {

enum : uint16_t { MailboxVersion = 0x0100 };
enum : uint8_t { HeaderSize = 2, HeaderOffset = 6, HeaderChecksum = 10, HeaderPasswordLength = 14 };

}  // namespace

void FirmwareModel::MailboxPresence(Registers& regs)
{
    if (!profile_.mailbox) {
        Fail(regs, StatusUnsupported);
        return;
    }
    regs.si.e = profile_.mailboxAddress;
    Succeed(regs);
}

// DX answers 0 unless a command completes the buffering pass.
bool FirmwareModel::MailboxCallValid(Registers& regs)
{
    regs.d.x = 0;
    if (profile_.mailbox) return FlashCallValid(regs);
    Fail(regs, StatusUnsupported);
    return false;
}

// The header's fields and password; the bank it names, its checksum and the password's length.
bool FirmwareModel::MailboxHeaderValid(Registers& regs, uint32_t& bank, uint32_t& checksum, uint16_t& passwordLength)
{
    const uint32_t box = profile_.mailboxAddress;
    const uint16_t version = uint16_t(bus_.ReadByte(box) | bus_.ReadByte(box + 1) << 8);
    const uint32_t offset = Read32(box + HeaderOffset);
    checksum = Read32(box + HeaderChecksum);
    passwordLength =
        uint16_t(bus_.ReadByte(box + HeaderPasswordLength) | bus_.ReadByte(box + HeaderPasswordLength + 1) << 8);
    bank = offset / FlashBankSize;
    if (version != MailboxVersion || Read32(box + HeaderSize) != FlashBankSize || offset % FlashBankSize != 0 ||
        bank >= FlashBanks() || passwordLength % 2 != 0 || passwordLength > PasswordFieldSize) {
        Fail(regs, StatusBadMailboxHeader);
        return false;
    }
    if (profile_.setupPassword[0] == '\0') return true;
    // Two bytes a character, no more and no fewer, in the firmware's form.
    uint16_t characters = 0;
    while (profile_.setupPassword[characters] != '\0') ++characters;
    bus_.ReadMemory(box + MailboxHeaderSize, password_, passwordLength);
    if (passwordLength == 2 * characters && PasswordMatches(password_, passwordLength)) return true;
    Fail(regs, StatusPasswordRefused);
    return false;
}

void FirmwareModel::MailboxBegin(Registers& regs)
{
    if (!MailboxCallValid(regs)) return;
    for (uint8_t& bits : buffered_) bits = 0;
    bufferedBanks_ = 0;
    passOpen_ = true;
    Succeed(regs);
}

void FirmwareModel::MailboxEnd(Registers& regs)
{
    if (!MailboxCallValid(regs)) return;
    for (uint8_t& bits : buffered_) bits = 0;
    bufferedBanks_ = 0;
    passOpen_ = false;
    Succeed(regs);
}

void FirmwareModel::MailboxTake(Registers& regs)
{
    if (!MailboxCallValid(regs)) return;
    if (!passOpen_) {
        Fail(regs, StatusOutOfOrder);
        return;
    }
    uint32_t bank = 0, checksum = 0;
    uint16_t passwordLength = 0;
    if (!MailboxHeaderValid(regs, bank, checksum, passwordLength)) return;
    const uint32_t data = profile_.mailboxAddress + MailboxHeaderSize + passwordLength;
    if (bus_.SumMemory(data, FlashBankSize) != checksum) {
        Fail(regs, StatusChecksumMismatch);
        return;
    }
    if (BankFaultStrikes(profile_.failBuffer, bufferFaults_, bank, 1, regs)) return;
    bus_.CopyMemoryToStore(data, StagingStore, bank * FlashBankSize, FlashBankSize);
    const uint8_t bit = uint8_t(1u << (bank % 8));
    if ((buffered_[bank / 8] & bit) == 0) ++bufferedBanks_;
    buffered_[bank / 8] |= bit;
    Succeed(regs);
    if (bufferedBanks_ == FlashBanks()) regs.d.x = profile_.mailboxAcceptance;
}

void FirmwareModel::MailboxProgram(Registers& regs)
{
    if (!MailboxCallValid(regs)) return;
    if (!passOpen_ || bufferedBanks_ != FlashBanks()) {
        Fail(regs, StatusOutOfOrder);
        return;
    }
    uint32_t bank = 0, checksum = 0;
    uint16_t passwordLength = 0;
    if (!MailboxHeaderValid(regs, bank, checksum, passwordLength)) return;
    if (bus_.SumStore(StagingStore, bank * FlashBankSize, FlashBankSize) != checksum) {
        Fail(regs, StatusChecksumMismatch);
        return;
    }
    if (WriteFaultStrikes(bank, 1, regs)) return;
    if (ProgramBanks(bank, 1, 0, true)) Succeed(regs);
}

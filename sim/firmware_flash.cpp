// The flash service E822h BL=0Ah: the command block found by signature and checksum in conventional
// memory, and its information, read and write commands.
#include "sim/firmware_answers.h"
#include "sim/firmware_model.h"

namespace {

// Models a flash service that takes its orders from a command block in conventional memory.
// FlashCommand finds the block, logs it, and picks a handler from BlockCommands, after a password
// check where the entry asks for one. The handlers read their address, offset and size from the
// block and answer in the registers. Rules in the profile can make commands fail, write wrong data
// or lose power; their counters last from call to call, so an answer can depend on the commands
// before it.
enum : uint8_t {
    BlockLength = 111,
    BlockBufferAddress = 8,
    BlockFlashOffset = 16,
    BlockSize = 20,
    BlockCommand = 24,
    BlockPassword = 28,
};

struct BlockCommandEntry {
    uint16_t command;
    bool needsPassword;  // the information command answers before the program has asked for one
    void (FirmwareModel::*handler)(Registers&, uint32_t);
};

const BlockCommandEntry BlockCommands[] = {
    {0, false, &FirmwareModel::InformationCommand},
    {2, true, &FirmwareModel::ReadCommand},
    {3, true, &FirmwareModel::WriteCommand},
};

}  // namespace

bool FirmwareModel::IsCommandBlock(uint32_t address)
{
    static const char Signature[] = "ROMIMAGE";
    // One byte turns an address down before the full 111 are read, which matters because the scan
    // comes here for every 16th address.
    if (bus_.ReadByte(address) != uint8_t(Signature[0])) return false;
    uint8_t bytes[BlockLength];
    bus_.ReadMemory(address, bytes, BlockLength);
    uint8_t sum = 0;
    for (uint8_t i = 0; i < BlockLength; ++i) {
        if (i < 8 && bytes[i] != uint8_t(Signature[i])) return false;
        sum = uint8_t(sum + bytes[i]);
    }
    // The block's bytes must add up to 0 modulo 256: if the other 110 end in 0xC0, the checksum
    // byte has to be 0x40.
    return sum == 0;
}

// A program keeps its block where it is from one command to the next: the scan of conventional
// memory runs only when the block found last is no longer valid there.
uint32_t FirmwareModel::FindCommandBlock()
{
    if (lastCommandBlock_ != 0 && IsCommandBlock(lastCommandBlock_)) return lastCommandBlock_;
    // Zero stands for no block, here and in FlashCommand.
    lastCommandBlock_ = 0;
    // Only blocks on a 16-byte boundary that end within conventional memory are found; the lowest
    // one wins.
    for (uint32_t address = 0; address + BlockLength <= ConventionalMemoryEnd; address += 16) {
        if (!IsCommandBlock(address)) continue;
        lastCommandBlock_ = address;
        break;
    }
    return lastCommandBlock_;
}

void FirmwareModel::FlashCommand(Registers& regs)
{
    if (!FlashCallValid(regs)) return;
    const uint32_t block = FindCommandBlock();
    if (block == 0) {
        Fail(regs, StatusNoCommandBlock);
        return;
    }
    const uint16_t command =
        uint16_t(bus_.ReadByte(block + BlockCommand) | bus_.ReadByte(block + BlockCommand + 1) << 8);
    // Logged before the lookup and the password check, so unknown and refused commands appear in
    // the log too.
    bus_.Record(LogEntry{LogFlashCommand, command, Read32(block + BlockFlashOffset), 0});
    for (const BlockCommandEntry& entry : BlockCommands) {
        if (entry.command != command) continue;
        if (entry.needsPassword && !BlockPasswordValid(block)) {
            Fail(regs, StatusPasswordRefused);
            return;
        }
        (this->*entry.handler)(regs, block);
        return;
    }
    Fail(regs, StatusUnknownCommand);
}

bool FirmwareModel::BlockPasswordValid(uint32_t block)
{
    if (profile_.setupPassword[0] == '\0') return true;
    bus_.ReadMemory(block + BlockPassword, password_, PasswordFieldSize);
    return PasswordMatches(password_, PasswordFieldSize);
}

void FirmwareModel::InformationCommand(Registers& regs, uint32_t block)
{
    // Counted before the comparison: with failInfoCommands at 2, the first two calls fail and the
    // third succeeds.
    if (++infoCommands_ <= profile_.failInfoCommands) {
        Fail(regs, profile_.failInfoStatus);
        return;
    }
    // The size goes back into the block itself, low byte first, without a new checksum. The
    // program has to bring the checksum up to date before its next command.
    for (uint8_t i = 0; i < 4; ++i) bus_.WriteByte(block + BlockSize + i, uint8_t(profile_.flashSize >> (8 * i)));
    Succeed(regs);
}

// A write or buffering command fails when `rule` names one of its banks, once `after` of them went
// well, until it has failed `times` times.
bool FirmwareModel::BankFaultStrikes(const BankFault& rule, FaultCount& count, uint32_t firstBank, uint32_t banks,
                                     Registers& regs)
{
    // The order of the tests keeps the subtraction from wrapping. For banks 4 to 6, bank 6 gives 2
    // < 3 and matches, while bank 7 gives 3 and does not.
    if (!rule.active || rule.bank < firstBank || rule.bank - firstBank >= banks) return false;
    // With after = 2 and times = 1, two matching commands pass, the third fails and later ones
    // pass. A times of 0 keeps failing without limit.
    if (count.passed < rule.after) {
        ++count.passed;
        return false;
    }
    if (rule.times != 0) {
        if (count.struck == rule.times) return false;
        ++count.struck;
    }
    Fail(regs, rule.status);
    return true;
}

bool FirmwareModel::WriteFaultStrikes(uint32_t firstBank, uint32_t banks, Registers& regs)
{
    for (uint8_t i = 0; i < profile_.failWriteCount; ++i) {
        // The first rule to strike ends the search, so the counters of later rules do not move for
        // this command.
        if (BankFaultStrikes(profile_.failWrites[i], writeFaults_[i], firstBank, banks, regs)) return true;
    }
    return false;
}

bool FirmwareModel::LieStrikes(uint32_t bank)
{
    const LyingWrite& rule = profile_.lieWrite;
    if (!rule.active || rule.bank != bank) return false;
    if (rule.times != 0) {
        if (lies_ == rule.times) return false;
        ++lies_;
    }
    return true;
}

// Returns false only when power is lost; banks before that one are already programmed, and the
// caller then leaves the registers unanswered.
bool FirmwareModel::ProgramBanks(uint32_t firstBank, uint32_t banks, uint32_t source, bool fromStaging)
{
    enum : uint32_t { LieFlipOffset = 0x800 };
    for (uint32_t bank = firstBank; bank < firstBank + banks; ++bank) {
        const uint32_t offset = bank * FlashBankSize;
        if (bank == profile_.powerLostAtBank) {
            // A bank is erased before it is programmed: the power went in between.
            uint8_t erased[64];
            for (uint8_t& byte : erased) byte = 0xFF;
            for (uint32_t at = 0; at < FlashBankSize; at += sizeof erased)
                bus_.WriteStore(FlashStore, offset + at, erased, sizeof erased);
            bus_.Record(LogEntry{LogPowerDown, 0, PowerDownLost, 0});
            bus_.PowerDown(PowerDownLost);
            return false;
        }
        // Asked once per bank, since a strike uses up one of the rule's times.
        const bool lies = LieStrikes(bank);
        // LieOld skips the copy, so the bank keeps its old content while the command still reports
        // success. The other modes write first.
        if (!lies || profile_.lieWrite.mode != LieOld) {
            if (fromStaging) bus_.CopyStore(StagingStore, FlashStore, offset, FlashBankSize);
            else bus_.CopyMemoryToStore(source + (bank - firstBank) * FlashBankSize, FlashStore, offset, FlashBankSize);
        }
        if (lies && profile_.lieWrite.mode == LieFlip) {
            uint8_t byte = 0;
            bus_.ReadStore(FlashStore, offset + LieFlipOffset, &byte, 1);
            byte ^= 0x01;
            bus_.WriteStore(FlashStore, offset + LieFlipOffset, &byte, 1);
        }
        if (bank == profile_.acLostAtBank) acLost_ = true;
    }
    return true;
}

bool FirmwareModel::CorruptsThisPass() const
{
    for (uint8_t i = 0; i < profile_.corruptReadPassCount; ++i) {
        if (profile_.corruptReadPasses[i] == readPass_) return true;
    }
    return false;
}

// Any size from 1 byte, into physical memory anywhere below the ROM window.
void FirmwareModel::ReadCommand(Registers& regs, uint32_t block)
{
    const uint32_t buffer = Read32(block + BlockBufferAddress);
    const uint32_t offset = Read32(block + BlockFlashOffset);
    const uint32_t size = Read32(block + BlockSize);
    const uint32_t flash = profile_.flashSize;
    // size <= flash is tested before the subtraction, which would otherwise wrap. With 0x800000 of
    // flash and a size of 0x1000, the highest offset is 0x7FF000.
    const bool inFlash = size != 0 && size <= flash && offset <= flash - size;
    // 0u - flash wraps to the start of the ROM window below 4 GB: 0xFF800000 for 0x800000 of
    // flash.
    if (!inFlash || buffer > (0u - flash) - size) {
        Fail(regs, StatusOutOfRange);
        return;
    }
    // A read at offset 0 starts a new pass; the fault rules below go by this number, so they
    // affect every matching read until the next one.
    if (offset == 0) ++readPass_;
    if (profile_.failReadPass != 0 && readPass_ == profile_.failReadPass) {
        Fail(regs, StatusReadFailed);
        return;
    }
    bus_.CopyStoreToMemory(FlashStore, offset, buffer, size);
    const uint32_t corrupt = profile_.corruptReadOffset;
    if (CorruptsThisPass() && corrupt >= offset && corrupt - offset < size) {
        // The mask below lies between 1 and 255, so the byte does change: pass 3 flips it with 4.
        const uint32_t address = buffer + (corrupt - offset);
        // Changed differently in each pass, as a flaky read would be: no two bad reads agree.
        bus_.WriteByte(address, uint8_t(bus_.ReadByte(address) ^ (1 + readPass_ % 255)));
    }
    Succeed(regs);
}

// Whole banks, from conventional memory.
void FirmwareModel::WriteCommand(Registers& regs, uint32_t block)
{
    const uint32_t buffer = Read32(block + BlockBufferAddress);
    const uint32_t offset = Read32(block + BlockFlashOffset);
    const uint32_t size = Read32(block + BlockSize);
    const uint32_t flash = profile_.flashSize;
    const bool aligned = size != 0 && offset % FlashBankSize == 0 && size % FlashBankSize == 0;
    const bool inFlash = size <= flash && offset <= flash - size;
    const bool conventional = size <= ConventionalMemoryEnd && buffer <= ConventionalMemoryEnd - size;
    if (!aligned || !inFlash || !conventional) {
        Fail(regs, StatusOutOfRange);
        return;
    }
    // Checked before programming, so a write failed by a rule leaves the flash unchanged.
    if (WriteFaultStrikes(offset / FlashBankSize, size / FlashBankSize, regs)) return;
    if (ProgramBanks(offset / FlashBankSize, size / FlashBankSize, buffer, false)) Succeed(regs);
}

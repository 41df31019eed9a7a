// The firmware services of int 15h: one small handler per service, found through a table.
#include "sim/firmware_model.h"

namespace {

enum : uint8_t { StatusUnsupported = 0x86, StatusPasswordRefused = 0x80, StatusBadBlock = 0x82 };
enum : uint8_t { BlockLength = 111, PasswordOffset = 28, PasswordLength = 66 };

// Which register picks the service within a function number.
enum Selector : uint8_t { ByAxOnly, ByBl, ByBx };

struct ServiceEntry {
    uint16_t ax;
    Selector selector;
    uint16_t sub;
    void (FirmwareModel::*handler)(Registers&);
};

const ServiceEntry Services[] = {
    {0xE800, ByAxOnly, 0, &FirmwareModel::BoardId},
    {0xE822, ByBl, 0x06, &FirmwareModel::VerifyPassword},
    {0xE822, ByBl, 0x0A, &FirmwareModel::FlashCommand},
    {0xE822, ByBl, 0x0B, &FirmwareModel::Region2Answer},
    {0xE822, ByBl, 0x0C, &FirmwareModel::Regions},
    {0xE863, ByAxOnly, 0, &FirmwareModel::Mailbox},
    {0x530A, ByBx, 0x0001, &FirmwareModel::PowerStatus},
};

bool Matches(const ServiceEntry& entry, const Registers& regs)
{
    if (entry.ax != regs.a.x) return false;
    switch (entry.selector) {
    case ByBl: return regs.b.l == entry.sub;
    case ByBx: return regs.b.x == entry.sub;
    default: return true;
    }
}

void Fail(Registers& regs, uint8_t status)
{
    regs.a.h = status;
    regs.carry = 1;
}

void Succeed(Registers& regs)
{
    regs.a.h = 0;
    regs.carry = 0;
}

uint32_t RegionRegister(const ProfileRegion& region) { return (region.size / 4096) << 16 | (region.start / 4096); }

}  // namespace

void FirmwareModel::HandleInt15(Registers& regs, uint8_t* buffer, uint16_t bufferSize)
{
    bus_.Record(LogEntry{LogFirmwareCall, regs.a.x, regs.b.e});
    buffer_ = buffer;
    bufferSize_ = bufferSize;
    for (const ServiceEntry& entry : Services) {
        if (Matches(entry, regs)) {
            (this->*entry.handler)(regs);
            return;
        }
    }
    Fail(regs, StatusUnsupported);
}

void FirmwareModel::BoardId(Registers& regs)
{
    if (!profile_.boardIdService) {
        Fail(regs, StatusUnsupported);
        return;
    }
    regs.b.x = profile_.boardId;
    Succeed(regs);
}

// Accepts the password in cell form (stride 2) or byte form (stride 1).
bool FirmwareModel::PasswordMatches(const uint8_t* bytes, uint16_t size, uint16_t stride) const
{
    uint16_t i = 0;
    for (; profile_.setupPassword[i] != '\0'; ++i) {
        if (i * stride >= size || bytes[i * stride] != uint8_t(profile_.setupPassword[i])) return false;
    }
    return i * stride >= size || bytes[i * stride] == 0;
}

void FirmwareModel::VerifyPassword(Registers& regs)
{
    if (profile_.setupPassword[0] == '\0') {
        Succeed(regs);
        return;
    }
    const bool valid = buffer_ != nullptr &&
                       (PasswordMatches(buffer_, bufferSize_, 2) || PasswordMatches(buffer_, bufferSize_, 1));
    regs.a.h = valid ? 0 : StatusPasswordRefused;
    regs.carry = valid ? 0 : 1;
}

uint32_t FirmwareModel::FindCommandBlock()
{
    static const char Signature[] = "ROMIMAGE";
    for (uint32_t address = 0; address + BlockLength <= ConventionalMemoryEnd; address += 16) {
        uint8_t i = 0;
        while (i < 8 && bus_.ReadByte(address + i) == uint8_t(Signature[i])) ++i;
        if (i < 8) continue;
        uint8_t sum = 0;
        for (uint8_t j = 0; j < BlockLength; ++j) sum = uint8_t(sum + bus_.ReadByte(address + j));
        if (sum == 0) return address;
    }
    return 0;
}

void FirmwareModel::FlashCommand(Registers& regs)
{
    const uint32_t block = FindCommandBlock();
    if (block == 0) {
        Fail(regs, StatusBadBlock);
        return;
    }
    uint8_t password[PasswordLength];
    for (uint8_t i = 0; i < PasswordLength; ++i) password[i] = bus_.ReadByte(block + PasswordOffset + i);
    if (profile_.setupPassword[0] != '\0' && !PasswordMatches(password, PasswordLength, 2) &&
        !PasswordMatches(password, PasswordLength, 1)) {
        Fail(regs, StatusPasswordRefused);
        return;
    }
    const uint16_t command = uint16_t(bus_.ReadByte(block + 24) | bus_.ReadByte(block + 25) << 8);
    if (command != 0) {  // reading and writing the flash come with the update engine
        Fail(regs, StatusUnsupported);
        return;
    }
    if (++infoCommands_ <= profile_.failInfoCommands) {
        Fail(regs, profile_.failInfoStatus);
        return;
    }
    for (uint8_t i = 0; i < 4; ++i) bus_.WriteByte(block + 20 + i, uint8_t(profile_.flashSize >> (8 * i)));
    Succeed(regs);
}

void FirmwareModel::Region2Answer(Registers& regs)
{
    Succeed(regs);
    regs.b.l = profile_.region2Compare ? 0 : 1;
}

void FirmwareModel::Regions(Registers& regs)
{
    if (!profile_.regionsService) {
        Fail(regs, StatusUnsupported);
        return;
    }
    regs.b.e = RegionRegister(profile_.regions[0]);
    regs.c.e = RegionRegister(profile_.regions[1]);
    regs.d.e = profile_.regions[2].size ? RegionRegister(profile_.regions[2]) : 0;
    regs.si.e = profile_.regions[3].size ? RegionRegister(profile_.regions[3]) : 0;
    Succeed(regs);
}

void FirmwareModel::Mailbox(Registers& regs)
{
    if (!profile_.mailbox) {
        Fail(regs, StatusUnsupported);
        return;
    }
    if (regs.b.x == 0) regs.si.e = profile_.mailboxAddress;
    Succeed(regs);
}

void FirmwareModel::PowerStatus(Registers& regs)
{
    if (!profile_.apm) {
        Fail(regs, StatusUnsupported);
        return;
    }
    regs.b.h = profile_.acLine;
    regs.b.l = 0xFF;
    regs.c.l = 0xFF;
    Succeed(regs);
}

// The firmware services of int 15h: one small handler per service, found through a table.
// The command block lives in firmware_flash.cpp, the mailbox in firmware_mailbox.cpp.
#include "sim/firmware_model.h"

#include "sim/firmware_answers.h"

namespace {

// Which register picks the service within a function number.
enum Selector : uint8_t { ByAxOnly, ByBl, ByBx };

// One row of the dispatch table: AX has to equal `ax`, and `sub` is then compared with BL or BX as
// `selector` says. For ByAxOnly rows `sub` is ignored.
struct ServiceEntry {
    uint16_t ax;
    Selector selector;
    uint16_t sub;
    void (FirmwareModel::*handler)(Registers&);
};

// clang-format off
const ServiceEntry Services[] = {
    {0xE800, ByAxOnly, 0, &FirmwareModel::BoardId},
    {0xE822, ByBl, 0x06, &FirmwareModel::VerifyPassword},
    {0xE822, ByBl, 0x08, &FirmwareModel::FlashBegin},
    {0xE822, ByBl, 0x09, &FirmwareModel::FlashEnd},
    {0xE822, ByBl, 0x0A, &FirmwareModel::FlashCommand},
    {0xE822, ByBl, 0x0B, &FirmwareModel::Region2Answer},
    {0xE822, ByBl, 0x0C, &FirmwareModel::Regions},
    {0xE822, ByBl, 0x10, &FirmwareModel::WritePreStep},
    {0xE826, ByAxOnly, 0, &FirmwareModel::PowerCycle},
    {0xEA5A, ByAxOnly, 0, &FirmwareModel::PowerOff},
    {0xE841, ByBx, 0x0001, &FirmwareModel::CmosReset},
    {0xE845, ByAxOnly, 0, &FirmwareModel::OneWayQuery},
    {0xE84B, ByBx, 0x0005, &FirmwareModel::IdentityHeader},
    {0xE84B, ByBx, 0x0000, &FirmwareModel::IdentityNames},
    {0xE863, ByBx, 0x0000, &FirmwareModel::MailboxPresence},
    {0xE863, ByBx, 0x0001, &FirmwareModel::MailboxBegin},
    {0xE863, ByBx, 0x0002, &FirmwareModel::MailboxEnd},
    {0xE863, ByBx, 0x0005, &FirmwareModel::MailboxTake},
    {0xE863, ByBx, 0x0010, &FirmwareModel::MailboxProgram},
    {0x530A, ByBx, 0x0001, &FirmwareModel::PowerStatus},
};
// clang-format on

bool Matches(const ServiceEntry& entry, const Registers& regs)
{
    // AX alone is not enough for most E8xxh functions: E822h with BL = 08h and with BL = 09h are
    // different rows. For ByBl the value of BH does not matter.
    if (entry.ax != regs.a.x) return false;
    switch (entry.selector) {
    case ByBl: return regs.b.l == entry.sub;
    case ByBx: return regs.b.x == entry.sub;
    default: return true;
    }
}

// Size in 4096-byte units in the upper half, start in the same units in the lower: size 10000h at
// start 20000h gives 00100020h. The start must lie below 65536 units, or it would run into the
// size.
uint32_t RegionRegister(const ProfileRegion& region) { return (region.size / 4096) << 16 | (region.start / 4096); }

}  // namespace

// Looks at the table only, being static: a function that the profile lists as missing still counts
// as served here.
bool FirmwareModel::Serves(const Registers& regs)
{
    for (const ServiceEntry& entry : Services) {
        if (Matches(entry, regs)) return true;
    }
    return false;
}

void FirmwareModel::HandleInt15(Registers& regs, uint8_t* buffer, uint16_t bufferSize)
{
    // Recorded before any decision, so calls the profile lacks or the table does not know show up
    // in the log too.
    bus_.Record(LogEntry{LogFirmwareCall, regs.a.x, regs.b.e, 0});
    if (Lacks(regs.a.x)) return;
    // Handlers take only the registers, so the buffer reaches them through these members, which
    // each dispatched call replaces.
    buffer_ = buffer;
    bufferSize_ = bufferSize;
    for (const ServiceEntry& entry : Services) {
        if (Matches(entry, regs)) {
            (this->*entry.handler)(regs);
            return;
        }
    }
    // Reached by an unknown AX and also by a known one whose BL or BX has no row, such as E822h
    // with BL = 07h.
    Fail(regs, StatusUnsupported);
}

bool FirmwareModel::Lacks(uint16_t function) const
{
    for (uint8_t i = 0; i < profile_.missingFunctionCount; ++i) {
        if (profile_.missingFunctions[i] == function) return true;
    }
    return false;
}

// The flash and mailbox commands: DS = F000h and the upper half of ECX zero.
bool FirmwareModel::FlashCallValid(Registers& regs)
{
    // On a refusal the answer is already in the registers, so a caller just returns and must not
    // answer again.
    if (regs.ds == FirmwareSegment && (regs.c.e >> 16) == 0) return true;
    Fail(regs, StatusCallingConvention);
    return false;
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

// The password in the one form this firmware takes: cells of the character and a zero byte, or
// one byte a character; either way a zero after the last character.
bool FirmwareModel::PasswordMatches(const uint8_t* bytes, uint16_t size) const
{
    // The stride is the distance between characters: "ab" is 61 62 00 with stride 1 and 61 00 62
    // 00 00 with stride 2.
    const uint16_t stride = profile_.passwordForm == PasswordFormBytes ? 1 : 2;
    uint16_t i = 0;
    for (; profile_.setupPassword[i] != '\0'; ++i) {
        // The size is tested before each read, so a buffer shorter than the password is a mismatch
        // and is not read past its end.
        if (i * stride >= size || bytes[i * stride] != uint8_t(profile_.setupPassword[i])) return false;
        if (stride == 2 && (i * stride + 1 >= size || bytes[i * stride + 1] != 0)) return false;
    }
    // After the last character, i * stride is the end of the password. A buffer that ends right
    // there matches without a final zero; otherwise the zero is required, so "abc" does not pass
    // for "ab".
    return i * stride >= size || bytes[i * stride] == 0;
}

void FirmwareModel::VerifyPassword(Registers& regs)
{
    // Without a setup password any call succeeds, even one with no buffer.
    if (profile_.setupPassword[0] == '\0') {
        Succeed(regs);
        return;
    }
    const bool valid = buffer_ != nullptr && PasswordMatches(buffer_, bufferSize_);
    if (valid) Succeed(regs);
    else Fail(regs, profile_.passwordRefusalStatus);
}

// The begin and end calls change nothing the model keeps; the profile may make them fail on their own.
void FirmwareModel::FlashBegin(Registers& regs)
{
    // Only ECX is checked here, not DS as in FlashCallValid, and it comes first: a malformed call
    // gets the convention status even when the profile makes begin fail.
    if ((regs.c.e >> 16) != 0) Fail(regs, StatusCallingConvention);
    else if (profile_.failBegin) Fail(regs, StatusUnsupported);
    else Succeed(regs);
}

void FirmwareModel::FlashEnd(Registers& regs)
{
    if ((regs.c.e >> 16) != 0) Fail(regs, StatusCallingConvention);
    else if (profile_.failEnd) Fail(regs, StatusUnsupported);
    else Succeed(regs);
}

void FirmwareModel::WritePreStep(Registers& regs)
{
    if (FlashCallValid(regs)) Succeed(regs);
}

void FirmwareModel::Region2Answer(Registers& regs)
{
    // BL is written after Succeed, so the answer stands whatever the caller had in BL.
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
    // The last two regions are optional. Size 0 gives a register of 0 as a whole, where the
    // formula would still let a nonzero start through.
    regs.d.e = profile_.regions[2].size ? RegionRegister(profile_.regions[2]) : 0;
    regs.si.e = profile_.regions[3].size ? RegionRegister(profile_.regions[3]) : 0;
    Succeed(regs);
}

// Shared by both power services. A refusing profile fails the call; PowerControlYes takes the
// power down; any other setting reports success while the machine stays on.
void FirmwareModel::PowerDown(Registers& regs, PowerDownKind kind)
{
    if (profile_.powerControl == PowerControlRefused) {
        Fail(regs, StatusUnsupported);
        return;
    }
    if (profile_.powerControl == PowerControlYes) {
        // Logged first, so the entry is in place before the bus acts on the power-down.
        bus_.Record(LogEntry{LogPowerDown, 0, kind, 0});
        bus_.PowerDown(kind);
    }
    Succeed(regs);
}

void FirmwareModel::PowerCycle(Registers& regs) { PowerDown(regs, PowerDownCycle); }
void FirmwareModel::PowerOff(Registers& regs) { PowerDown(regs, PowerDownOff); }

void FirmwareModel::CmosReset(Registers& regs)
{
    if (!profile_.cmosReset) {
        Fail(regs, StatusUnsupported);
        return;
    }
    ++cmosResets_;
    Succeed(regs);
}

void FirmwareModel::OneWayQuery(Registers& regs)
{
    // The query is recognised only with BX = 0 and CX = 00A5h; other values get the same answer as
    // a profile without the service.
    if (regs.b.x != 0 || regs.c.x != 0x00A5 || profile_.oneWayQuery == OneWayNone) {
        Fail(regs, StatusUnsupported);
        return;
    }
    Succeed(regs);
    regs.b.h = profile_.oneWayQuery == OneWaySuppress ? 1 : 0;
}

bool FirmwareModel::RunningHeaderAddress(uint32_t& address) const
{
    const uint32_t size = profile_.flashSize;
    // Below 64 bytes the near-end offset wraps round and the header does not fit.
    const uint32_t offset = profile_.headerOffset == HeaderOffsetNearEnd ? size - 64 : profile_.headerOffset;
    // The first test keeps size - offset from wrapping. With a 32-byte flash the near-end offset
    // becomes FFFFFFE0h, which is above the size and fails here.
    const bool fits = offset <= size && size - offset >= IdentityHeaderSize;
    // 0 - size in 32 bits is 4 GB less the flash size: a 100000h flash starts at FFF00000h, and
    // its near-end header lies at FFFFFFC0h. The address is set even when the result is false, so
    // callers must test the result first.
    address = (0u - size) + offset;
    return profile_.identityHeader && fits;
}

// The running BIOS's header, where the flash is mapped below 4 GB.
void FirmwareModel::IdentityHeader(Registers& regs)
{
    // The buffer is judged before the profile, so a short buffer gets the convention status even
    // where the header is not offered.
    if (buffer_ == nullptr || bufferSize_ < IdentityBufferSize) {
        Fail(regs, StatusCallingConvention);
        return;
    }
    uint32_t address;
    if (!RunningHeaderAddress(address)) {
        Fail(regs, StatusUnsupported);
        return;
    }
    // Lowest byte first, whatever the host's byte order: FFFFFFC0h is stored as C0 FF FF FF. The
    // rest of the buffer stays as it was.
    for (uint8_t i = 0; i < 4; ++i) buffer_[i] = uint8_t(address >> (8 * i));
    Succeed(regs);
}

void FirmwareModel::IdentityNames(Registers& regs)
{
    if (buffer_ == nullptr || bufferSize_ < IdentityBufferSize) {
        Fail(regs, StatusCallingConvention);
        return;
    }
    if (!profile_.identityNames) {
        Fail(regs, StatusUnsupported);
        return;
    }
    // The names are packed one after the other, each with its zero: "AB" and "C" become 41 42 00
    // 43 00. Both with their zeros have to fit in IdentityBufferSize, the only length checked
    // above.
    const char* const texts[] = {profile_.identityFirst, profile_.identitySecond};
    uint8_t at = 0;
    for (const char* text : texts) {
        for (uint8_t i = 0; text[i] != '\0'; ++i) buffer_[at++] = uint8_t(text[i]);
        buffer_[at++] = 0;
    }
    Succeed(regs);
}

void FirmwareModel::PowerStatus(Registers& regs)
{
    if (!profile_.apm) {
        Fail(regs, StatusUnsupported);
        return;
    }
    // Once acLost_ is set it overrides the line state of the profile; BL and CL are the same for
    // every profile.
    regs.b.h = acLost_ ? 0 : profile_.acLine;
    regs.b.l = 0xFF;
    regs.c.l = 0xFF;
    Succeed(regs);
}

uint32_t FirmwareModel::Read32(uint32_t address)
{
    uint32_t value = 0;
    // Goes from the highest address down, so the byte at `address` ends up lowest: 78 56 34 12
    // reads as 12345678h.
    for (uint8_t i = 4; i > 0; --i) value = value << 8 | bus_.ReadByte(address + i - 1);
    return value;
}

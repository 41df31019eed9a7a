// The setup password: the buffer, the password file, the firmware's verification.
#include "engine/password.h"

#include "base/console.h"
#include "base/open_files.h"
#include "engine/password_key.h"
#include "base/run_options.h"
#include "engine/flash_transfer.h"
#include "platform/phys_fields.h"
#include "platform/firmware.h"
#include "platform/platform.h"

uint8_t PasswordBuffer[PasswordBufferSize];
uint8_t PasswordLength;

namespace {

enum : uint8_t {
    FileReadLength = 73,
    HeaderLength = 8,
    HeaderCountOffset = 8,
    HeaderCharactersOffset = 41,
    HeaderMaxCharacters = 32,
};

const char PasswordFileHeader[HeaderLength] = {'_', 'Q', 'X', 'P', 'S', 'W', 'D', '_'};

[[noreturn]] void RefuseFile(uint16_t message)
{
    PrintMessageLine(message);
    DosExit(1);
}

bool HasHeader(const uint8_t* bytes, int32_t read)
{
    if (read < HeaderLength) return false;
    for (uint8_t i = 0; i < HeaderLength; ++i) {
        if (bytes[i] != uint8_t(PasswordFileHeader[i])) return false;
    }
    return true;
}

void ClearPasswordBuffer()
{
    for (uint8_t i = 0; i < PasswordBufferSize; ++i) PasswordBuffer[i] = 0;
}

}  // namespace

void LoadPasswordFile()
{
    const int16_t file = OpenProgramFile(RunOptions.passwordFileName);
    if (file < 0) RefuseFile(14);
    PasswordLength = 0;
    uint8_t bytes[FileReadLength] = {};
    int32_t read = DosReadFile(file, bytes, FileReadLength);
    if (read < 0) read = 0;
    const bool header = HasHeader(bytes, read);
    const uint8_t count = header ? bytes[HeaderCountOffset] : uint8_t(read);
    const uint8_t* stored = header ? bytes + HeaderCharactersOffset : bytes;
    const uint8_t stride = header ? 2 : 1;
    ClearPasswordBuffer();
    CloseProgramFile(file);
    // A count the buffer or the bytes read cannot hold makes the file unusable, not shorter.
    const uint8_t limit = header ? uint8_t(HeaderMaxCharacters) : uint8_t(PasswordBufferSize);
    if (count > limit) RefuseFile(15);
    for (uint8_t i = 0; i < count; ++i) {
        PasswordBuffer[i * stride] = uint8_t((stored[i] ^ PasswordScrambleKey[i % sizeof PasswordScrambleKey]) & 0x7F);
        ++PasswordLength;
    }
    if (IsPasswordRefusal(VerifySetupPassword())) RefuseFile(15);
}

uint8_t VerifySetupPassword()
{
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x06;
    CallInterruptWithBuffer(FirmwareVector, regs, PasswordBuffer, PasswordBufferSize);
    return regs.a.h;
}

void WipePassword()
{
    ClearPasswordBuffer();
    PasswordLength = 0;
    if (FlashCommandBlock.segment != 0) FillPhys(LinearAddress(FlashCommandBlock) + BlockPassword, 0, PasswordBufferSize);
}

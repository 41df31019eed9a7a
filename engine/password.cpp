// The setup password: the buffer, the password file's decoding, the firmware's verification.
#include "engine/password.h"

#include "engine/flash_transfer.h"
#include "engine/password_key.h"
#include "platform/firmware.h"
#include "platform/platform.h"

// Turns a password file or typed characters into the zero-filled buffer whose full 66 bytes go to
// the firmware, whatever PasswordLength says. Decoding a file with the header spaces its
// characters two bytes apart, while a file without it fills consecutive bytes. Widening and
// narrowing convert the buffer in place, find the end by the first zero character and leave
// PasswordLength alone.
uint8_t PasswordBuffer[PasswordBufferSize];
uint8_t PasswordLength;

namespace {

enum : uint8_t {
    HeaderLength = 8,
    HeaderCountOffset = 8,
    HeaderCharactersOffset = 41,
    HeaderMaxCharacters = 32,
};

const char PasswordFileHeader[HeaderLength] = {'_', 'Q', 'X', 'P', 'S', 'W', 'D', '_'};

bool HasHeader(const uint8_t* bytes, int32_t read)
{
    if (read < HeaderLength) return false;
    for (uint8_t i = 0; i < HeaderLength; ++i) {
        if (bytes[i] != uint8_t(PasswordFileHeader[i])) return false;
    }
    return true;
}

}  // namespace

// On refusal the buffer is left zeroed and PasswordLength 0, so no earlier password survives a bad
// file.
bool DecodePasswordFile(const uint8_t* bytes, int32_t read)
{
    PasswordLength = 0;
    if (read < 0) read = 0;
    const bool header = HasHeader(bytes, read);
    const uint8_t count = header ? bytes[HeaderCountOffset] : uint8_t(read);
    const uint8_t* stored = header ? bytes + HeaderCharactersOffset : bytes;
    const uint8_t stride = header ? 2 : 1;
    ClearPasswordBuffer();
    // A count the buffer or the bytes read cannot hold makes the file unusable, not shorter: a cut-off
    // file would hand the firmware zeros scrambled with the key as the password.
    const uint8_t limit = header ? uint8_t(HeaderMaxCharacters) : uint8_t(PasswordBufferSize);
    // With the header, 32 characters need 41 + 32 = 73 bytes, exactly PasswordFileReadLength.
    if (count > limit || (header && HeaderCharactersOffset + count > read)) return false;
    for (uint8_t i = 0; i < count; ++i) {
        PasswordBuffer[i * stride] = uint8_t((stored[i] ^ PasswordScrambleKey[i % sizeof PasswordScrambleKey]) & 0x7F);
        ++PasswordLength;
    }
    return true;
}

uint8_t VerifySetupPassword() { return VerifyPassword(PasswordBuffer, PasswordBufferSize); }

void ClearPasswordBuffer()
{
    for (uint8_t i = 0; i < PasswordBufferSize; ++i) PasswordBuffer[i] = 0;
}

void WidenPassword()
{
    uint8_t length = 0;
    while (length < PasswordCells && PasswordBuffer[length] != 0) ++length;
    // Runs from the last character down, so none is overwritten before it moves: for "AB", B goes
    // to byte 2 first, then A stays at 0 and byte 1 becomes zero.
    for (uint8_t i = length; i > 0; --i) {
        PasswordBuffer[2 * (i - 1)] = PasswordBuffer[i - 1];
        PasswordBuffer[2 * (i - 1) + 1] = 0;
    }
}

void NarrowPassword()
{
    uint8_t cells = 0;
    while (cells < PasswordCells && PasswordBuffer[2 * cells] != 0) ++cells;
    // Set aside because the buffer is cleared before the characters are packed: those at bytes 0,
    // 2, 4 return to 0, 1, 2.
    uint8_t characters[PasswordCells];
    for (uint8_t i = 0; i < cells; ++i) characters[i] = PasswordBuffer[2 * i];
    for (uint8_t i = 0; i < PasswordBufferSize - 1; ++i) PasswordBuffer[i] = 0;
    for (uint8_t i = 0; i < cells; ++i) PasswordBuffer[i] = characters[i];
}

void WipePassword()
{
    ClearPasswordBuffer();
    PasswordLength = 0;
    // The command block has its own password field, reachable only once its segment is set.
    if (FlashCommandBlock.segment != 0)
        FillPhysical(LinearAddress(FlashCommandBlock) + BlockPassword, 0, PasswordBufferSize);
}

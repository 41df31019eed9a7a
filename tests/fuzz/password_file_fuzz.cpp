// Fuzz target: a password file for /P, read as the program reads it (at most 73 bytes into a zeroed
// buffer), decoded, and checked against the writer's view of the format.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "engine/password.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/password_file/password_file_writer.h"

namespace {

// Every stored character, scrambled again by the writer, gives back its low seven bits.
bool CharactersRoundTrip(const uint8_t* stored, uint8_t stride)
{
    for (uint8_t i = 0; i < PasswordLength; ++i) {
        const uint8_t character = PasswordBuffer[i * stride];
        if (character > 0x7F || ((ScramblePasswordCharacter(character, i) ^ stored[i]) & 0x7F) != 0) return false;
    }
    return true;
}

// Bytes between and after the characters stay zero.
bool OnlyCharactersSet(uint8_t stride)
{
    for (uint8_t i = 0; i < PasswordBufferSize; ++i) {
        const bool character = i % stride == 0 && i / stride < PasswordLength;
        if (!character && PasswordBuffer[i] != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bytes[PasswordFileReadLength] = {};
    const int32_t read = int32_t(size < PasswordFileReadLength ? size : PasswordFileReadLength);
    memcpy(bytes, data, size_t(read));
    const bool usable = DecodePasswordFile(bytes, read);

    Require(PasswordLength <= PasswordBufferSize, "the length fits the buffer");
    if (!usable) {
        Require(PasswordLength == 0 && OnlyCharactersSet(1), "a refused file leaves an empty, cleared buffer");
        return 0;
    }
    const bool header =
        read >= int32_t(PasswordFileTagSize) && memcmp(bytes, PasswordFileTag, PasswordFileTagSize) == 0;
    if (header) {
        Require(PasswordLength == bytes[PasswordFileCountOffset] &&
                    PasswordLength <= PasswordFileCapacity(PasswordFileForm::WithHeader),
                "with the header, the count byte gives the length, within the form's capacity");
        Require(CharactersRoundTrip(bytes + PasswordFileTextOffset, 2) && OnlyCharactersSet(2),
                "with the header, each character fills the low byte of one cell");
    } else {
        Require(PasswordLength == read && PasswordLength <= PasswordFileCapacity(PasswordFileForm::WithoutHeader),
                "without the header, every byte read is a character, within the form's capacity");
        Require(CharactersRoundTrip(bytes, 1) && OnlyCharactersSet(1),
                "without the header, characters are consecutive bytes");
    }
    return 0;
}

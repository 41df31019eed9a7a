// The bytes of a scrambled password file, as Quorin reads it with /P.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

enum class PasswordFileForm { WithHeader, WithoutHeader };

enum class PasswordFileRefusal {
    None,
    TooLong,
    NotSevenBit,     // the reader clears bit 7, so such a character would come back changed
    LooksLikeHeader  // without a header, these scrambled bytes would begin with the header tag
};

constexpr char PasswordFileTag[] = "_QXPSWD_";
enum : size_t { PasswordFileTagSize = 8, PasswordFileCountOffset = 8, PasswordFileTextOffset = 41 };

struct PasswordFileBytes {
    PasswordFileRefusal refusal = PasswordFileRefusal::None;
    std::vector<uint8_t> bytes;  // empty when refused
};

// The most characters a file of this form can carry.
size_t PasswordFileCapacity(PasswordFileForm form);

// Character `position` (from 0) of a password as the file stores it.
uint8_t ScramblePasswordCharacter(uint8_t character, size_t position);

PasswordFileBytes BuildPasswordFile(const std::string& password, PasswordFileForm form);

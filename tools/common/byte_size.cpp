// Sizes the companion programs take.
#include "tools/common/byte_size.h"

#include <cctype>

// Reads digits, then an optional unit, and sets bytes only on success.
bool ParseByteSize(const std::string& text, uint64_t limit, uint64_t& bytes)
{
    // A bare "0x" is too short to count as hexadecimal, so it reads as 0 with the unknown unit "x"
    // and is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    size_t at = hex ? 2 : 0;
    uint64_t number = 0;
    const size_t first = at;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        const char c = text[at];
        if (!hex && !std::isdigit(static_cast<unsigned char>(c))) break;
        const uint64_t digit =
            std::isdigit(static_cast<unsigned char>(c)) ? uint64_t(c - '0') : uint64_t(std::tolower(c) - 'a' + 10);
        // A coarse stop for long numbers; with limit 100, 11 passes here and 110 is refused below.
        if (number > (limit + 15) / (hex ? 16 : 10)) return false;
        number = number * (hex ? 16 : 10) + digit;
    }
    if (at == first) return false;
    const std::string unit = text.substr(at);
    const uint64_t scale = unit.empty()                 ? 1
                           : unit == "K" || unit == "k" ? 1024
                           : unit == "M" || unit == "m" ? 1 << 20
                                                        : 0;
    // Dividing the limit avoids a product that could overflow.
    if (scale == 0 || number > limit / scale) return false;
    bytes = number * scale;
    return true;
}

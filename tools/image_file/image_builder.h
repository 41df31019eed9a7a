// Raw BIOS images built from a few fields: the tests' images and the quorin-make-image tool's.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

enum class MarkerPlace { None, AtStart, At8000 };

// The one-way marker: u16 0x5A5A, then u16 flags, at offset 0 or 0x8000.
struct OneWayMarker {
    MarkerPlace place = MarkerPlace::None;
    uint16_t flags = 0;
};

struct LogoArea {
    uint32_t start = 0;
    uint32_t size = 0;  // 0: no logo area
};

// A raw flash image. The defaults suit the bundled notebook (1 MB, region 1 at 0) and set no
// compatibility flag. Parts are written in this order, a later one over an earlier one:
// fill, logo, probe words, marker, header, trailer.
struct ImageSpec {
    uint32_t size = 0x100000;  // a multiple of 4096
    uint32_t headerOffset = 0xE0000;
    std::string tag = "$SIG";       // four characters; another tag makes a bad header
    std::string family = "68ABC";   // up to five characters, padded with NUL
    std::string version = "0F.20";  // up to five characters, padded with NUL
    OneWayMarker marker;
    uint32_t region1Start = 0;  // the probe words lie at region1Start + 0x8000
    std::array<uint32_t, 4> probeWords = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint8_t trailer = 0x00;              // at size - 11
    LogoArea logo;                       // filled with "LOGO" units
    uint32_t seed = 1;                   // seed and version change every bank of the fill
    std::optional<uint32_t> fileLength;  // unset: exactly `size` bytes; longer files go on with the fill
};

// The fill never holds '$' or 0x5A, so it makes no "$SIG" and no marker by chance. Throws
// std::invalid_argument when the image cannot be built as asked (size, offsets, text lengths).
std::vector<uint8_t> BuildImage(const ImageSpec& spec);

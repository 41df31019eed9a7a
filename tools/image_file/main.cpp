// quorin-make-image: writes a raw BIOS image file for Quorin from a few fields.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/enum_table.h"
#include "tools/common/byte_size.h"
#include "tools/common/temporary_files.h"
#include "tools/common/tool_arguments.h"
#include "tools/common/whole_file.h"
#include "tools/image_file/image_builder.h"

namespace {

// Wrong arguments leave main through UsageError and have no name here; the usage text gives 2 for
// them.
enum ExitCode { Written = 0, Failed = 1 };
enum : uint32_t { HeaderBelowEnd = 64 };

// The defaults named here are kept by hand: they repeat those of ImageSpec and HeaderBelowEnd and
// must change with them.
const char UsageText[] =
    "usage: quorin-make-image [--NAME=VALUE ...] [--force] OUTPUT\n"
    "Writes OUTPUT, a raw BIOS image. Numbers are decimal or 0x hexadecimal.\n"
    "  --size=N             bytes of the image, a multiple of 4096, or with K or M (default 0x100000)\n"
    "  --header-offset=N    where the 32-byte identity header lies (default: 64 bytes below the end)\n"
    "  --family=TEXT        up to five characters; Quorin looks for the file TEXT.BIN (default 68ABC)\n"
    "  --version=TEXT       up to five characters (default 0F.20)\n"
    "  --tag=TEXT           the header's four-character tag; another than $SIG makes a bad header\n"
    "  --marker=PLACE       the one-way marker at none, start (offset 0) or 8000 (offset 0x8000)\n"
    "                       (default none)\n"
    "  --marker-flags=N     the marker's 16-bit flags; bit 0 makes the image one-way (default 0)\n"
    "  --region1-start=N    region 1, whose probe words lie 0x8000 into it (default 0)\n"
    "  --probe-words=N,N,N,N  the four probe words (default 0xFFFFFFFF each)\n"
    "  --trailer=N          the byte 11 bytes before the end of the image (default 0)\n"
    "  --logo-start=N       an area of \"LOGO\" units from here (default 0)\n"
    "  --logo-size=N        bytes of that area (default 0: no logo area)\n"
    "  --seed=N             picks the fill; another seed or version changes every 4 KB bank (default 1)\n"
    "  --file-length=N      bytes of the file: fewer cut the image, more go on with the fill\n"
    "                       (default: the image size)\n"
    "  --force              replace OUTPUT when it exists (otherwise refused)\n"
    "The file is written beside OUTPUT and renamed into its place once it reads back whole.\n"
    "Exit code: 0 written, 1 the fields do not fit or OUTPUT cannot be written, 2 wrong arguments.\n";

// ImageSpec alone cannot tell a given header offset from its default, so the optional keeps them
// apart until ParseArguments fills spec.headerOffset. The help, problem and positional that main
// reads come from ToolArguments.
struct Arguments : ToolArguments {
    bool force = false;  // replace an existing OUTPUT
    ImageSpec spec;
    std::optional<uint32_t> headerOffset;  // unset: 64 bytes below the end, whatever the size
};

// Decimal or 0x hexadecimal, nothing else, at most `limit`.
bool ParseNumber(const std::string& text, uint32_t limit, uint32_t& value)
{
    const bool hex = text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0);
    const std::string digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Tested before strtoull, which by itself would take leading blanks, a sign or trailing text.
    // The base is given below, so "010" is ten and not octal.
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) return false;
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (number > limit) return false;  // an overflow gives ULLONG_MAX
    value = uint32_t(number);
    return true;
}

template <typename Field>
bool SetNumber(const std::string& text, Field& field)
{
    // The limit follows the field's type: 65535 for the marker's flags, 255 for the trailer. The
    // cast therefore loses nothing, and a refused text leaves the field as it was.
    uint32_t value = 0;
    if (!ParseNumber(text, std::numeric_limits<Field>::max(), value)) return false;
    field = Field(value);
    return true;
}

bool SetText(const std::string& text, std::string& field)
{
    // Takes whatever text is given and returns bool only to fit the option table; the lengths are
    // judged by BuildImage, whose refusal main prints.
    field = text;
    return true;
}

struct MarkerName {
    const char* name;
    MarkerPlace place;
};

// Searched by name, so the order is free, unlike that of Places in Summary, which is indexed.
const MarkerName MarkerNames[] = {
    {"none", MarkerPlace::None}, {"start", MarkerPlace::AtStart}, {"8000", MarkerPlace::At8000}};

bool SetMarkerPlace(const std::string& text, MarkerPlace& place)
{
    for (const MarkerName& marker : MarkerNames) {
        if (text != marker.name) continue;
        place = marker.place;
        return true;
    }
    return false;
}

bool SetProbeWords(const std::string& text, std::array<uint32_t, 4>& words)
{
    size_t start = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i + 1 == words.size();
        // A comma must follow each number but the last, so a wrong count fails here: "1,2,3" finds
        // none after its third number, and "1,2,3,4,5" finds one after its fourth.
        if ((comma == std::string::npos) != last) return false;
        if (!SetNumber(text.substr(start, last ? std::string::npos : comma - start), words[i])) return false;
        start = comma + 1;
    }
    return true;
}

Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    const char* number = "a number, decimal or 0x hexadecimal";
    // Each entry that takes a value pairs the option with a function that writes straight into `a`
    // and returns false for a bad value, and with words for what the value should be. The
    // functions hold `a` by reference, so the table must not outlive this call.
    const std::vector<ToolOption> options = {
        {"--size", "N",
         [&](const std::string& v) {
             // Parsed into 64 bits; the bound 0xFFFFFFFF is what keeps the cast to the 32-bit size
             // lossless.
             uint64_t bytes = 0;
             if (!ParseByteSize(v, 0xFFFFFFFF, bytes)) return false;
             a.spec.size = uint32_t(bytes);
             return true;
         },
         "a number of bytes, decimal or 0x hexadecimal, or with K or M (0x100000, 1048576, 1M)"},
        {"--header-offset", "N", [&](const std::string& v) { return SetNumber(v, a.headerOffset.emplace()); }, number},
        {"--family", "TEXT", [&](const std::string& v) { return SetText(v, a.spec.family); }, "text"},
        {"--version", "TEXT", [&](const std::string& v) { return SetText(v, a.spec.version); }, "text"},
        {"--tag", "TEXT", [&](const std::string& v) { return SetText(v, a.spec.tag); }, "text"},
        {"--marker", "PLACE", [&](const std::string& v) { return SetMarkerPlace(v, a.spec.marker.place); },
         "none, start or 8000"},
        {"--marker-flags", "N", [&](const std::string& v) { return SetNumber(v, a.spec.marker.flags); },
         "a 16-bit number, decimal or 0x hexadecimal"},
        {"--region1-start", "N", [&](const std::string& v) { return SetNumber(v, a.spec.region1Start); }, number},
        {"--probe-words", "N,N,N,N", [&](const std::string& v) { return SetProbeWords(v, a.spec.probeWords); },
         "four 32-bit numbers with commas between them, such as 0xFFFFFFFF,0,0,0"},
        {"--trailer", "N", [&](const std::string& v) { return SetNumber(v, a.spec.trailer); },
         "a number from 0 to 255"},
        {"--logo-start", "N", [&](const std::string& v) { return SetNumber(v, a.spec.logo.start); }, number},
        {"--logo-size", "N", [&](const std::string& v) { return SetNumber(v, a.spec.logo.size); }, number},
        {"--seed", "N", [&](const std::string& v) { return SetNumber(v, a.spec.seed); }, number},
        {"--file-length", "N", [&](const std::string& v) { return SetNumber(v, a.spec.fileLength.emplace()); }, number},
        {"--force", nullptr, SetFlag(a.force)},
    };
    ParseToolArguments(argc, argv, options, a);
    // An earlier problem is kept, so the user reads the first cause and not a missing OUTPUT that
    // may follow from it.
    if (a.problem.empty() && a.positional.size() != 1)
        a.problem = a.positional.empty() ? "OUTPUT is needed" : "only one OUTPUT can be written";
    // Done after the parse, so --size and --header-offset may come in either order. The default 1
    // MB image gives 0x100000 - 64 = 0xFFFC0; the 0xE0000 that ImageSpec starts with is replaced
    // in either case.
    a.spec.headerOffset = a.headerOffset.value_or(a.spec.size - HeaderBelowEnd);
    return a;
}

std::string Hex(uint32_t value, int digits)
{
    // "0x", eight digits at most and the NUL need 11 bytes. `digits` is a least width, filled with
    // zeros: 0xFFFC0 in six digits is 0x0FFFC0.
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// One line of what the file holds.
std::string Summary(const ImageSpec& spec, size_t length)
{
    std::string text = std::to_string(length) + " bytes";
    // The two sizes can differ when --file-length is given: 65536 for the default image reads
    // "65536 bytes (image 1048576)".
    if (length != spec.size) text += " (image " + std::to_string(spec.size) + ")";
    text += ", header at " + Hex(spec.headerOffset, 6) + " (" + spec.tag + " " + spec.version + " " + spec.family + ")";
    static constexpr EnumEntry<MarkerPlace, const char*> Places[] = {{MarkerPlace::None, "no marker"},
                                                                     {MarkerPlace::AtStart, "marker at 0"},
                                                                     {MarkerPlace::At8000, "marker at 0x8000"}};
    static_assert(CoversInOrder(Places, MarkerPlace::None, MarkerPlace::At8000),
                  "a text for each marker place, in its order");
    // The place is used as an index, which the assertion above permits only while Places lists the
    // marker places in their order.
    text += ", " + std::string(Places[size_t(spec.marker.place)].value);
    if (spec.marker.place != MarkerPlace::None) text += " flags " + Hex(spec.marker.flags, 4);
    text += ", trailer " + Hex(spec.trailer, 2);
    if (spec.logo.size == 0) text += ", no logo area";
    else text += ", logo " + Hex(spec.logo.start, 6) + "+" + Hex(spec.logo.size, 6);
    return text + ", seed " + std::to_string(spec.seed);
}

}  // namespace

int main(int argc, char** argv)
{
    GuardTemporaryFiles();
    const Arguments arguments = ParseArguments(argc, argv);
    // Help is answered before the problem, since --help alone has no OUTPUT and so carries the
    // problem "OUTPUT is needed".
    if (arguments.help) {
        std::fputs(UsageText, stdout);
        return Written;
    }
    if (!arguments.problem.empty()) return UsageError("quorin-make-image", arguments.problem);
    // An empty problem means that ParseArguments found exactly one positional argument, so index 0
    // exists.
    const std::string& output = arguments.positional[0];
    std::vector<uint8_t> image;
    // Only invalid_argument, BuildImage's answer to fields that do not fit, becomes a message and
    // exit code 1 here; another exception passes on. OUTPUT has not been touched yet.
    try {
        image = BuildImage(arguments.spec);
    } catch (const std::invalid_argument& refusal) {
        std::fprintf(stderr, "quorin-make-image: %s\n", refusal.what());
        return Failed;
    }
    // Zero means written; otherwise the value is an errno code, and EEXIST gets its own message
    // because --force is the cure.
    if (const int error = WriteWholeFile(output, image, arguments.force)) {
        if (error == EEXIST)
            std::fprintf(stderr, "quorin-make-image: %s exists; --force replaces it\n", output.c_str());
        else std::fprintf(stderr, "quorin-make-image: %s\n", CannotWrite(output, error).c_str());
        return Failed;
    }
    std::printf("quorin-make-image: wrote %s: %s\n", output.c_str(), Summary(arguments.spec, image.size()).c_str());
    return Written;
}

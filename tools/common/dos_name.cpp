// DOS 8.3 file names for the files the tools place on a DOS drive.
#include "tools/common/dos_name.h"

#include <cctype>

namespace {

// Characters DOS takes in a name besides letters and digits; no separator, quote or wildcard.
bool NameCharacter(char c)
{
    static const std::string Others = "!#$&'()-@^_`{}~";
    return std::isalnum(static_cast<unsigned char>(c)) || Others.find(c) != std::string::npos;
}

bool DeviceName(const std::string& stem)
{
    static const char* const Devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                          "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};
    for (const char* device : Devices)
        if (stem == device) return true;
    return false;
}

}  // namespace

std::string DosFileName(const std::string& name)
{
    const size_t dot = name.find('.');
    const std::string stem = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3) return "";
    if (dot != std::string::npos && extension.empty()) return "";
    for (char c : stem + extension)
        if (!NameCharacter(c)) return "";
    std::string upper;
    for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
    if (DeviceName(upper.substr(0, dot))) return "";
    return upper;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Machine profiles read from files on the host.
#include "platform/host/profile_file.h"

#include "platform/host/edit_distance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Far more than any profile: a larger file is another file given by mistake.
enum : uintmax_t { ProfileSizeLimit = 0x10000 };

// Why `path` cannot be a profile, or "". A folder or an empty file would pass for the built-in
// notebook and a key would be written for the wrong machine.
std::string WhyNoProfile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return "cannot open";
    if (fs::is_directory(status)) return "is a folder, not a machine profile";
    if (!fs::is_regular_file(status)) return "is not a regular file";
    const uintmax_t size = fs::file_size(path, error);
    if (error) return "cannot open";
    if (size == 0) return "is empty: a profile describes the notebook in key = value lines";
    if (size > ProfileSizeLimit) return "holds " + std::to_string(size) + " bytes: no machine profile is that long";
    return "";
}

// "unknown key" with the key the line names and the known key nearest to it.
std::string UnknownKey(const std::string& contents, uint32_t lineNumber)
{
    std::istringstream lines(contents);
    std::string line;
    for (uint32_t i = 0; i < lineNumber && std::getline(lines, line); ++i) {}
    std::string key = line.substr(0, line.find('='));
    key.erase(0, key.find_first_not_of(" \t"));
    key.erase(key.find_last_not_of(" \t\r") + 1);
    std::string nearest;
    size_t best = 0;
    for (uint8_t i = 0; const char* name = ProfileKeyName(i); ++i) {
        const size_t distance = EditDistance(key, name);
        if (nearest.empty() || distance < best) nearest = name, best = distance;
    }
    std::string text = "unknown key \"" + key + "\"";
    if (!nearest.empty() && best <= key.size() / 2 + 1) text += " (did you mean " + nearest + "?)";
    return text;
}

}  // namespace

bool LoadProfileFile(const std::string& path, MachineProfile& profile, std::string& error)
{
    const std::string why = WhyNoProfile(path);
    std::ifstream file(path, std::ios::binary);
    if (!why.empty() || !file) {
        error = path + ": " + (why.empty() ? "cannot open" : why);
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::string contents = text.str();
    SetDefaultProfile(profile);
    ProfileError parseError;
    if (ParseMachineProfile(contents.data(), uint32_t(contents.size()), profile, parseError)) return true;
    const std::string reason = parseError.reason;
    error = path + ":" + std::to_string(parseError.line) + ": " +
            (reason == "unknown key" ? UnknownKey(contents, parseError.line) : reason);
    return false;
}

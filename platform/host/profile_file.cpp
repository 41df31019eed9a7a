// Machine profiles read from files on the host.
#include "platform/host/profile_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
    error = path + ":" + std::to_string(parseError.line) + ": " + parseError.reason;
    return false;
}

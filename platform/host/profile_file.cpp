// Machine profiles read from files on the host.
#include "platform/host/profile_file.h"

#include <fstream>
#include <sstream>

bool LoadProfileFile(const std::string& path, MachineProfile& profile, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open";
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

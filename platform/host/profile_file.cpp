// Machine profiles read from files on the host.
#include "platform/host/profile_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host/edit_distance.h"
#include "platform/host/smbios_tables.h"
#include "sim/key_script.h"
#include "sim/profile_text.h"

namespace {

// Far more than any profile: a larger file is another file given by mistake.
enum : uintmax_t { ProfileSizeLimit = 0x10000 };

// Why `path` cannot be a profile, or "". A folder or an empty file would pass for the built-in
// notebook and a key would be written for the wrong machine.
std::string WhyNoProfile(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(status.st_mode)) return "is a folder, not a machine profile";
    if (!S_ISREG(status.st_mode)) return "is not a regular file";
    if (status.st_size == 0) return "is empty: a profile describes the notebook in key = value lines";
    if (uintmax_t(status.st_size) > ProfileSizeLimit)
        return "holds " + std::to_string(status.st_size) + " bytes: no machine profile is that long";
    return "";
}

// True when some line holds more than blanks and a comment: a file of comments alone would pass
// for the built-in notebook too.
bool SetsAnything(const std::string& contents)
{
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        Span span = {line.data(), line.data() + line.size()};
        span.end = CommentStart(span);
        span = Trim(span);
        if (span.begin != span.end) return true;
    }
    return false;
}

// The value of the `keys` line `lineNumber`, when it is one, with the token the key script refuses.
std::string RefusedKeyToken(const std::string& contents, uint32_t lineNumber)
{
    std::istringstream lines(contents);
    std::string line;
    for (uint32_t i = 0; i < lineNumber && std::getline(lines, line); ++i) {}
    Span span = {line.data(), line.data() + line.size()};
    span.end = CommentStart(span);
    const char* equals = span.begin;
    while (equals < span.end && *equals != '=') ++equals;
    if (equals == span.end || !Equals(Trim(Span{span.begin, equals}), "keys")) return "";
    MachineProfile scratch;
    SetDefaultProfile(scratch);
    const char* refused = nullptr;
    if (AddKeyScript(Span{equals + 1, span.end}, scratch, refused) == nullptr || refused == span.end) return "";
    const char* end = refused;
    while (end < span.end && !IsBlank(*end)) ++end;
    return std::string(refused, end);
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
    std::string why = WhyNoProfile(path);
    std::ifstream file(path, std::ios::binary);
    if (why.empty() && !file) why = std::string("cannot be read: ") + std::strerror(errno);
    std::stringstream text;
    if (why.empty()) text << file.rdbuf();
    const std::string contents = text.str();
    if (why.empty() && !SetsAnything(contents))
        why = "holds only comments and blank lines: a profile describes the notebook in key = value lines";
    if (!why.empty()) {
        error = path + ": " + why;
        return false;
    }
    SetDefaultProfile(profile);
    ProfileError parseError;
    if (ParseMachineProfile(contents.data(), uint32_t(contents.size()), profile, parseError)) {
        const std::string smbios = SmbiosProfileProblem(profile);
        if (smbios.empty()) return true;
        error = path + ": " + smbios;
        return false;
    }
    const std::string reason = parseError.reason;
    const std::string token = RefusedKeyToken(contents, parseError.line);
    error = path + ":" + std::to_string(parseError.line) + ": " +
            (reason == "unknown key" ? UnknownKey(contents, parseError.line) : reason) +
            (token.empty() ? "" : ": " + token);
    return false;
}

// The running BIOS of a notebook's profile, as the tools read it.
#include "tools/common/running_bios.h"

#include <sys/stat.h>

#include "tools/common/whole_file.h"

std::string ReadRunningBios(const std::string& option, const std::string& profileFlashFile, uint32_t flashSize,
                            const std::string& profilePath, RunningBios& bios)
{
    bios = RunningBios{};
    const std::string path = option.empty() ? profileFlashFile : option;
    struct stat status;
    if (path.empty() || (option.empty() && lstat(path.c_str(), &status) != 0)) return "";
    // Judged by its length before it is read: an empty file is no erased flash, a long one no flash.
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && uint64_t(status.st_size) != flashSize)
        return "the flash file " + path + " holds " + std::to_string(status.st_size) + " bytes; flash_size in " +
               profilePath + " is " + std::to_string(flashSize);
    const std::string why = ReadWholeFile(path, flashSize, bios.bytes);
    if (!why.empty()) return "the flash file " + path + " " + why;
    bios.path = path;
    return "";
}

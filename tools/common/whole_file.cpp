// Output files of the companion programs: written whole or not at all.
#include "tools/common/whole_file.h"

#include <cerrno>
#include <cstdio>

int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno;
    int error = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) std::remove(path.c_str());
    return error;
}

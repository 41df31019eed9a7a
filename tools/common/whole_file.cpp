// Output files of the companion programs: written whole or not at all.
#include "tools/common/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno;
    int error = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) std::remove(path.c_str());
    return error;
}

std::string ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) return "cannot be read: no such file";
    if (fs::is_directory(status)) return "is a folder";
    if (!fs::is_regular_file(status)) return "is not a regular file";
    const uint64_t size = fs::file_size(path, error);
    if (error) return "cannot be read";
    if (size > limit) return "holds " + std::to_string(size) + " bytes, more than " + std::to_string(limit);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "cannot be read";
    bytes.resize(size_t(size));
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return read == bytes.size() ? "" : "cannot be read";
}

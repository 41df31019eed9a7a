// The scratch folder an emulator run works in, and whole files in it as text of bytes.
#pragma once

#include <filesystem>
#include <string>

std::string ReadWhole(const std::filesystem::path& path);
// Throws when the file cannot be written.
void WriteWhole(const std::filesystem::path& path, const std::string& bytes);
// A new folder under the temporary folder, named `prefix` and a unique tail.
std::filesystem::path MakeRunFolder(const std::string& prefix);

// The walk of the folders: links to folders are not followed, so no loop can arise, and a folder
// that cannot be read is named and left out while the walk goes on.
#include "tools/fleet/record_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool IsRecordFileName(const fs::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".LOG";
}

void Walk(const fs::path& folder, std::vector<std::string>& files, std::vector<std::string>& problems)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code kindError;
        if (entry.is_directory(kindError) && !entry.is_symlink(kindError)) Walk(entry.path(), files, problems);
        else if (entry.is_regular_file(kindError) && IsRecordFileName(entry.path()))
            files.push_back(entry.path().string());
    }
    if (error) problems.push_back(folder.string() + ": " + error.message());
}

}  // namespace

RecordFiles FindRecordFiles(const std::vector<std::string>& paths)
{
    RecordFiles found;
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            std::vector<std::string> files;
            Walk(path, files, found.problems);
            std::sort(files.begin(), files.end());
            for (const std::string& file : files) found.files.push_back({file, false});
        } else if (fs::exists(status)) found.files.push_back({path, true});
        else found.missing.push_back(path);
    }
    return found;
}

// Which files hold run records: each file named, and every *.LOG (any case) under each folder named.
#pragma once

#include <string>
#include <vector>

struct RecordFile {
    std::string path;
    bool named;  // named itself, not found in a folder
};

struct RecordFiles {
    std::vector<RecordFile> files;      // in the order named; a folder's in the order of their paths
    std::vector<std::string> missing;   // paths named that are neither file nor folder
    std::vector<std::string> problems;  // "PATH: why" for what a folder's walk could not enter
};

RecordFiles FindRecordFiles(const std::vector<std::string>& paths);

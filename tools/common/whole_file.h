// Files of the companion programs: inputs read whole, outputs written whole or not at all.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/common/temporary_files.h"

// The bytes of a regular file of at most `limit` bytes, judged by its length before it is read.
// "" when read, else why not: "is a folder", "is not a regular file", "holds N bytes, more than
// LIMIT", "cannot be read: " and the system's reason.
std::string ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes);

// A new file beside `target` (TARGET.part-XXXXXX, on the same file system), removed however the
// tool ends unless it becomes the target.
class PartFile {
public:
    // 0, or the errno of the failure.
    int Create(const std::string& target);
    const std::string& Path() const { return path_; }
    int Descriptor() const { return descriptor_; }
    // Closes the file, and 0 or the errno of the failure (a write the system kept back fails here).
    int Close();
    // Puts the closed file in the target's place: 0, EEXIST when the target exists and `replace`
    // is false (a file that appears meanwhile is never replaced either), or the errno.
    int Commit(bool replace);

private:
    std::string target_, path_;
    int descriptor_ = -1;
    TemporaryPath temporary_;
};

// Writes `bytes` beside `path`, reads them back and only then puts them in its place: 0, or the
// errno of the failure (EEXIST: `path` exists and `replace` is false). Nothing is left on failure.
int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace);

// "cannot write PATH: " and the system's reason for `error`.
std::string CannotWrite(const std::string& path, int error);

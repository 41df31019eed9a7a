// Inputs read whole and outputs written beside their place, checked, then renamed into it.
#include "tools/common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string CannotRead(int error) { return std::string("cannot be read: ") + std::strerror(error); }

// 0 when all of `bytes` went to `descriptor`, else the errno.
int WriteAll(int descriptor, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        count -= size_t(written);
    }
    return 0;
}

// What a name that holds no links takes: link() is refused there, rename() is not.
bool LinksRefused(int error) { return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK; }

}  // namespace

std::string ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return CannotRead(errno);
    if (S_ISDIR(status.st_mode)) return "is a folder";
    if (!S_ISREG(status.st_mode)) return "is not a regular file";
    if (uint64_t(status.st_size) > limit)
        return "holds " + std::to_string(status.st_size) + " bytes, more than " + std::to_string(limit);
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return CannotRead(errno);
    bytes.resize(size_t(status.st_size));
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        done += size_t(got);
    }
    close(descriptor);
    if (error != 0) return CannotRead(error);
    return done == bytes.size() ? "" : "changed while it was read";
}

int PartFile::Create(const std::string& target)
{
    target_ = target;
    std::string pattern = target + ".part-XXXXXX";
    const StopsHeld held;
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) return errno;
    path_ = pattern;
    temporary_ = TemporaryPath(path_, false);
    // mkstemp makes the file private; the result is as any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor_, 0666 & ~mask);
    return 0;
}

int PartFile::Close()
{
    if (descriptor_ < 0) return 0;
    int error = fsync(descriptor_) == 0 ? 0 : errno;
    if (error == EINVAL) error = 0;  // a file system that keeps nothing to sync
    if (close(descriptor_) != 0 && error == 0) error = errno;
    descriptor_ = -1;
    return error;
}

int PartFile::Commit(bool replace)
{
    if (replace) {
        if (rename(path_.c_str(), target_.c_str()) != 0) return errno;
        temporary_.Keep();
        return 0;
    }
    if (link(path_.c_str(), target_.c_str()) == 0) {
        temporary_.Remove();
        return 0;
    }
    const int error = errno;
    if (!LinksRefused(error)) return error;
    struct stat existing;
    if (lstat(target_.c_str(), &existing) == 0) return EEXIST;
    if (rename(path_.c_str(), target_.c_str()) != 0) return errno;
    temporary_.Keep();
    return 0;
}

int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace)
{
    struct stat existing;
    if (!replace && lstat(path.c_str(), &existing) == 0) return EEXIST;
    PartFile part;
    if (const int error = part.Create(path)) return error;
    int error = WriteAll(part.Descriptor(), bytes.data(), bytes.size());
    if (const int closing = part.Close(); error == 0) error = closing;
    if (error != 0) return error;
    // The verdict comes from the file: what reads back is what was asked for.
    std::vector<uint8_t> back;
    if (!ReadWholeFile(part.Path(), bytes.size(), back).empty() || back != bytes) return EIO;
    return part.Commit(replace);
}

std::string CannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

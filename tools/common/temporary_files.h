// Files and folders a tool makes on its way to a result: removed however the tool ends, whether it
// returns, exits, or is stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

// Installs the signal handlers (once) and ignores SIGXFSZ, so that a write past the file-size
// limit fails with EFBIG and is reported instead of ending the tool half-way.
void GuardTemporaryFiles();

// A path removed when this goes out of scope, unless kept; folders are removed with rmdir, so
// whatever goes into one must be a TemporaryPath too, made after it.
class TemporaryPath {
public:
    TemporaryPath() = default;
    TemporaryPath(const std::string& path, bool folder);
    ~TemporaryPath();
    TemporaryPath(TemporaryPath&& other) noexcept;
    TemporaryPath& operator=(TemporaryPath&& other) noexcept;
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    // The path is a result now: it stays.
    void Keep();
    // Removes the path now.
    void Remove();

private:
    int slot_ = -1;
};

// Holds SIGINT, SIGTERM, SIGHUP and SIGPIPE while it lives: a path made and registered under it is
// never left between the two.
class StopsHeld {
public:
    StopsHeld();
    ~StopsHeld();
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;

private:
    sigset_t before_;
};

// A child whose work is part of the result: stopped too when a signal stops the tool (0: none).
void SetWorkingChild(pid_t child);

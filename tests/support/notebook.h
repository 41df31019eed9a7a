// Test helpers: notebooks described by profile lines, runs of the whole program, log filters.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/run_quorin.h"
#include "sim/machine_profile.h"

// The default notebook with `lines` ("key = value") applied; a bad line fails the test.
MachineProfile ProfileWith(const std::vector<std::string>& lines);

QuorinRun RunOn(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments);
// Same, with `directory` as the run's working directory (flash_file and the program's files).
QuorinRun RunIn(const std::string& directory, const std::vector<std::string>& profileLines,
                const std::vector<std::string>& arguments);

// A fresh directory for one test, removed with everything in it when the test is done.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The log as text lines, optionally only the lines that start with one of `prefixes`.
std::vector<std::string> LogLines(const QuorinRun& run, const std::vector<std::string>& prefixes = {});

// The same with the virtual time of each line, for "so many ms after" checks.
struct TimedLogLine {
    uint32_t ms;
    std::string text;
};
std::vector<TimedLogLine> TimedLogLines(const QuorinRun& run, const std::vector<std::string>& prefixes = {});

// Console lines joined with DOS line ends, as the program prints them.
std::string DosText(const std::vector<std::string>& lines);

// Lines exactly as the usage text prints them.
std::string UsageText();

// Installs a fresh notebook in this process for tests of single operations (flat mode on).
void InstallTestNotebook(const std::vector<std::string>& profileLines);

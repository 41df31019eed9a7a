// Test helpers: notebooks described by profile lines, runs of the whole program, log filters.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/run_quorin.h"
#include "platform/registers.h"
#include "sim/machine_profile.h"

// The default notebook with `lines` ("key = value") applied; a bad line fails the test.
MachineProfile ProfileWith(const std::vector<std::string>& lines);

QuorinRun RunOn(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments);
// Same, with `directory` as the run's working directory (flash_file and the program's files), and
// the notebook's DOS environment.
QuorinRun RunIn(const std::string& directory, const std::vector<std::string>& profileLines,
                const std::vector<std::string>& arguments, const DosEnvironment& environment = {});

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

// Int 10h on the installed notebook with AX, BX, CX and DX; the registers as the video BIOS left them.
Registers CallVideoBios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

// One screen of a dump file (format in sim/screen_dump.h).
struct ScreenDump {
    std::string separator;                // after "--- ": "key 1 F10 at 3500 ms", "end at 5200 ms"
    std::vector<std::string> rows;        // 25 rows of 80 characters, UTF-8 as code page 437 draws them
    std::vector<std::string> attributes;  // 25 rows of 160 hex digits
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = false;

    // `count` characters of `row` from `column` on, in UTF-8 ("╒══" for three cells).
    std::string Text(int row, int column, int count = 1) const;
    uint8_t Attribute(int row, int column) const;
    // Whether some row holds `text`.
    bool Shows(const std::string& text) const;
};

// The dumps of a screen_dump file, or of its text, in order; a malformed dump fails the test.
std::vector<ScreenDump> ReadScreenDumps(const std::string& path);
std::vector<ScreenDump> ParseScreenDumps(const std::string& text);
// The shown page of the notebook installed in this process (its separator is empty).
ScreenDump CurrentScreen();

// A run in a scratch directory with `screen_dump = SCREENS.TXT` added, and the screens it dumped:
// one before each key of the script handed over, the last as the run ended.
struct ScreenRun {
    QuorinRun run;
    std::vector<ScreenDump> screens;
};
ScreenRun RunWithScreens(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments);

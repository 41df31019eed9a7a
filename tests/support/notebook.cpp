// Test helpers: notebooks described by profile lines, runs of the whole program, log filters.
#include "tests/support/notebook.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "sim/screen_dump.h"

// Turns profile lines into a machine profile, runs the program on it and makes its log and screens
// easy to check. RunOn and RunIn build the profile and expect a run without a fault;
// RunWithScreens goes on from RunIn to ReadScreenDumps and ParseScreenDumps. CurrentScreen uses
// the same line parser on the installed notebook, so one must be installed first. Bad profiles and
// malformed dumps are recorded as test failures, not thrown, and the caller still gets whatever
// was built so far.
MachineProfile ProfileWith(const std::vector<std::string>& lines)
{
    MachineProfile profile;
    // The defaults go in first, so that the parsed lines change a complete profile.
    SetDefaultProfile(profile);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    ProfileError error;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one. The reason may be null, and streaming a null char pointer is not allowed.
    EXPECT_TRUE(ParseMachineProfile(text.data(), uint32_t(text.size()), profile, error))
        << "profile line " << error.line << ": " << (error.reason ? error.reason : "");
    return profile;
}

QuorinRun RunOn(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments)
{
    QuorinRun run = RunQuorin(ProfileWith(profileLines), arguments);
    EXPECT_EQ(run.fault, "");
    return run;
}

QuorinRun RunIn(const std::string& directory, const std::vector<std::string>& profileLines,
                const std::vector<std::string>& arguments, const DosEnvironment& environment)
{
    QuorinRun run = RunQuorin(ProfileWith(profileLines), arguments, directory, environment);
    EXPECT_EQ(run.fault, "");
    return run;
}

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer;
    // afterwards pattern holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<TimedLogLine> TimedLogLines(const QuorinRun& run, const std::vector<std::string>& prefixes)
{
    std::vector<TimedLogLine> lines;
    for (const LogEntry& entry : run.log) {
        const std::string line = DescribeLogEntry(entry);
        // An empty prefix list keeps every line. rfind with position 0 can match only at the
        // start, which makes it a "starts with" test.
        bool keep = prefixes.empty();
        for (const std::string& prefix : prefixes) keep = keep || line.rfind(prefix, 0) == 0;
        if (keep) lines.push_back(TimedLogLine{entry.ms, line});
    }
    return lines;
}

std::vector<std::string> LogLines(const QuorinRun& run, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    for (const TimedLogLine& line : TimedLogLines(run, prefixes)) lines.push_back(line.text);
    return lines;
}

std::string DosText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string UsageText()
{
    return DosText({
        "Quorin 5.19",
        "usage: Quorin [/U] [/X] [/C | /!] [/P xx.bin]",
        "where: /U        = Update System BIOS with new version",
        "       /X        = reset CMOS/ECMOS to factory defaults",
        "       /C        = do not allow exit to DOS (power cycle)",
        "       /!        = do not allow exit to DOS (power off)",
        "       /P xx.bin = admin password is read from encrypted file xx.bin",
        "       /f        = forces update of custom logo area from input file",
    });
}

void InstallTestNotebook(const std::vector<std::string>& profileLines)
{
    InstallNotebook(std::make_unique<VirtualNotebook>(ProfileWith(profileLines)), {});
    // This acts on the installed notebook, so it has to follow InstallNotebook. A profile with
    // cpu_mode = protected makes it throw.
    SetFlatMode(true);
}

namespace {

// UTF-8 text split into its characters.
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The lead byte gives the length of a UTF-8 character: "╒" is E2 95 92, and E2h lies
        // between E0h and F0h, so 3 bytes. The text must be well-formed, as continuation bytes are
        // not checked.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

bool IsHexRow(const std::string& row)
{
    // Two upper-case hex digits for each cell; lower-case digits are refused.
    return row.size() == 2 * ScreenColumns && row.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// The 51 lines after a separator; false (with a failure) when they do not have the dump's shape.
bool ReadScreenLines(const std::vector<std::string>& lines, size_t first, ScreenDump& screen)
{
    // The subtraction is unsigned, so first must not exceed lines.size(). Both callers keep to
    // that: one passes 0, the other the index after an existing line.
    if (lines.size() - first < DumpLines) {
        ADD_FAILURE() << "screen dump \"" << screen.separator << "\" has " << lines.size() - first << " lines";
        return false;
    }
    for (size_t i = 0; i < ScreenRows; ++i) {
        screen.rows.push_back(lines[first + i]);
        screen.attributes.push_back(lines[first + ScreenRows + i]);
        // Width is counted in characters, because a box-drawing character takes three bytes and
        // the byte length would be too large.
        const bool valid = Characters(screen.rows.back()).size() == ScreenColumns && IsHexRow(screen.attributes.back());
        if (!valid) {
            ADD_FAILURE() << "screen dump \"" << screen.separator << "\" row " << i << " is malformed";
            return false;
        }
    }
    std::istringstream cursor(lines[first + 2 * ScreenRows]);
    std::string word, shown;
    cursor >> word >> screen.cursorRow >> screen.cursorColumn >> shown;
    screen.cursorVisible = shown == "visible";
    // A missing or non-numeric field puts the stream into a failed state, which !cursor catches; a
    // good line reads "cursor 3 10 visible".
    if (word != "cursor" || !cursor || (shown != "visible" && shown != "hidden")) {
        ADD_FAILURE() << "screen dump \"" << screen.separator << "\" cursor line: " << lines[first + 2 * ScreenRows];
        return false;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A newline at the end of the text adds no empty last line, so a complete dump keeps its exact
    // line count.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::string ScreenDump::Text(int row, int column, int count) const
{
    // Columns count characters, not bytes. at() throws for a row or column outside the screen.
    const std::vector<std::string> characters = Characters(rows.at(size_t(row)));
    std::string text;
    for (int i = column; i < column + count; ++i) text += characters.at(size_t(i));
    return text;
}

uint8_t ScreenDump::Attribute(int row, int column) const
{
    // Column 5 is found at digits 10 and 11; "1F" there gives 0x1F.
    return uint8_t(std::stoul(attributes.at(size_t(row)).substr(2 * size_t(column), 2), nullptr, 16));
}

bool ScreenDump::Shows(const std::string& text) const
{
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

std::vector<ScreenDump> ParseScreenDumps(const std::string& text)
{
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<ScreenDump> screens;
    // Each step skips one separator and its screen. The first malformed dump ends the loop, since
    // the position of the next separator is then uncertain; earlier screens are kept.
    for (size_t i = 0; i < lines.size(); i += 1 + DumpLines) {
        if (lines[i].rfind("--- ", 0) != 0) {
            ADD_FAILURE() << "line " << i + 1 << " of the screen dumps is not a separator: " << lines[i];
            break;
        }
        ScreenDump screen;
        screen.separator = lines[i].substr(4);
        if (!ReadScreenLines(lines, i + 1, screen)) break;
        screens.push_back(screen);
    }
    return screens;
}

std::vector<ScreenDump> ReadScreenDumps(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // After this failure the reading goes on with an empty text and returns no screens.
    EXPECT_TRUE(file) << "no screen dump file " << path;
    return ParseScreenDumps(std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
}

ScreenDump CurrentScreen()
{
    ScreenDump screen;
    ReadScreenLines(SplitLines(Notebook().ShownScreen()), 0, screen);
    return screen;
}

ScreenRun RunWithScreens(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments)
{
    // The directory must outlive the reading of the dump file below; the result holds its own
    // copies, so it stays valid after the removal.
    ScratchDirectory directory;
    std::vector<std::string> lines = profileLines;
    lines.push_back("screen_dump = SCREENS.TXT");
    ScreenRun result;
    result.run = RunIn(directory.Path(), lines, arguments);
    result.screens = ReadScreenDumps(directory.Path() + "/SCREENS.TXT");
    return result;
}

Registers CallVideoBios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    Registers regs = {};
    regs.a.x = ax;
    regs.b.x = bx;
    regs.c.x = cx;
    regs.d.x = dx;
    CallInterrupt(0x10, regs);
    return regs;
}

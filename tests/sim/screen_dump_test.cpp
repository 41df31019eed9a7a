// Screen dumps: the format from a plain array of cells, code page 437 in UTF-8, and the dumps the
// notebook takes before each scripted key and at the end of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "sim/key_script.h"
#include "sim/profile_text.h"
#include "sim/screen_dump.h"
#include "tests/support/notebook.h"

namespace {

// Checks the text form of a screen at three levels: formatters fed with a hand-built cell array,
// key tokens parsed back by the script reader, and a dump file that a virtual notebook writes
// during BIOS calls. On the first level all lines are joined into one string, split again and
// compared with exact UTF-8 text. On the last level dumps are a side effect of reading keys, so
// the order of writes and reads in a test decides what each dump holds.
struct Cells {
    uint8_t bytes[ScreenBytes];

    Cells()
    {
        // Cell n lies at bytes 2n (character) and 2n + 1 (attribute). The array has no
        // initializer, so the loop has to fill every cell.
        for (uint16_t cell = 0; cell < ScreenCells; ++cell) {
            bytes[2 * cell] = ' ';
            bytes[2 * cell + 1] = 0x07;
        }
    }

    void Put(int row, int column, const std::vector<uint8_t>& characters, uint8_t attribute)
    {
        for (size_t i = 0; i < characters.size(); ++i) {
            // The cell number runs on across rows. Row 24, column 76 is cell 24 * 80 + 76 = 1996,
            // so four characters end on 1999, the last cell; callers must not go past it.
            const size_t cell = size_t(row * ScreenColumns + column) + i;
            bytes[2 * cell] = characters[i];
            bytes[2 * cell + 1] = attribute;
        }
    }
};

std::string Dump(const Cells& cells, ScreenCursor cursor)
{
    std::string text;
    char line[DumpLineSize];
    // Arguments are evaluated before the call, so the formatter has filled `line` when append
    // reads it; its return value is the number of bytes to take.
    for (uint8_t i = 0; i < DumpLines; ++i) text.append(line, FormatDumpLine(cells.bytes, cursor, i, line));
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with a line feed";
    return lines;
}

std::string Blanks(size_t count) { return std::string(count, ' '); }

TEST(ScreenDump, ShowsBoxLinesAsDrawingCharactersAttributesInHexAndTheCursor)
{
    Cells cells;
    cells.Put(0, 0, {0xD5, 0xCD, 0xCD, 0xB8}, 0x1F);
    cells.Put(1, 0, {0xB3, 'O', 'K', 0xB3}, 0x70);
    cells.Put(2, 0, {0xC0, 0xC4, 0xC4, 0xD9}, 0x70);
    // In the text these two blanks look like the default ones; only the attribute line can tell
    // them apart, as 0000.
    cells.Put(2, 4, {' ', ' '}, 0x00);
    cells.Put(24, 76, {0xDA, 0xBF, 0xC3, 0xB4}, 0xAB);
    cells.Put(24, 75, {0x10}, 0x8E);
    const std::vector<std::string> lines = Lines(Dump(cells, ScreenCursor{10, 32, 1}));

    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], "╒══╕" + Blanks(76));
    EXPECT_EQ(lines[1], "│OK│" + Blanks(76));
    EXPECT_EQ(lines[2], "└──┘" + Blanks(76));
    for (int row = 3; row < 24; ++row) EXPECT_EQ(lines[row], Blanks(80)) << row;
    EXPECT_EQ(lines[24], Blanks(75) + "►┌┐├┤");
    const std::string plain = "07";
    auto repeat = [](const std::string& pair, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += pair;
        return text;
    };
    EXPECT_EQ(lines[25], repeat("1F", 4) + repeat(plain, 76));
    EXPECT_EQ(lines[26], repeat("70", 4) + repeat(plain, 76));
    EXPECT_EQ(lines[27], repeat("70", 4) + "0000" + repeat(plain, 74));
    EXPECT_EQ(lines[49], repeat(plain, 75) + "8E" + repeat("AB", 4));
    EXPECT_EQ(lines[50], "cursor 10 32 visible");
}

TEST(ScreenDump, TheCursorLineSaysWhereAndWhetherItShows)
{
    // Positions off the screen, such as column 80 or row 255, are printed as given, not clamped.
    const struct {
        ScreenCursor cursor;
        const char* line;
    } cases[] = {
        {{0, 0, 1}, "cursor 0 0 visible\n"},
        {{10, 32, 0}, "cursor 10 32 hidden\n"},
        {{12, 80, 1}, "cursor 12 80 visible\n"},
        {{255, 255, 0}, "cursor 255 255 hidden\n"},
    };
    const Cells cells;
    for (const auto& c : cases) {
        char line[DumpLineSize];
        // The length leaves out the terminating NUL. The comparison below stops at the NUL, so the
        // two checks together fix where it stands.
        EXPECT_EQ(FormatDumpLine(cells.bytes, c.cursor, DumpLines - 1, line), std::string(c.line).size());
        EXPECT_EQ(std::string(line), c.line);
    }
}

TEST(ScreenDump, WritesCodePage437AsTheCharactersItDraws)
{
    // Codes below 20h are drawn too: 0Dh has to come out as a note, not as a carriage return
    // inside the line.
    const struct {
        uint8_t code;
        const char* drawn;
    } cases[] = {
        {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0D, "♪"}, {0x10, "►"}, {0x11, "◄"},      {0x18, "↑"}, {0x1F, "▼"},
        {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9B, "¢"},      {0xA8, "¿"}, {0xB0, "░"},
        {0xB3, "│"}, {0xB4, "┤"}, {0xB8, "╕"}, {0xBA, "║"}, {0xBF, "┐"}, {0xC0, "└"},      {0xC3, "├"}, {0xC4, "─"},
        {0xC5, "┼"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD5, "╒"}, {0xD9, "┘"}, {0xDA, "┌"},      {0xDB, "█"}, {0xE0, "α"},
        {0xE1, "ß"}, {0xEC, "∞"}, {0xF8, "°"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        Cells cells;
        // A full row of one character also tries long lines: 80 cells of a three-byte character
        // such as █ take 240 bytes before the line feed.
        std::vector<uint8_t> row(ScreenColumns, c.code);
        cells.Put(0, 0, row, 0x07);
        std::string expected;
        for (int i = 0; i < ScreenColumns; ++i) expected += c.drawn;
        EXPECT_EQ(Lines(Dump(cells, ScreenCursor{}))[0], expected) << std::hex << int(c.code);
    }
    std::set<uint16_t> points;
    for (int code = 0; code < 256; ++code) points.insert(Cp437CodePoint(uint8_t(code)));
    EXPECT_EQ(points.size(), 255u) << "every byte draws its own character, 0x00 and 0x20 both a blank";
    for (int code = 0x20; code < 0x7F; ++code) EXPECT_EQ(Cp437CodePoint(uint8_t(code)), code);
}

TEST(ScreenDump, SeparatorsNameTheKeyAsTheScriptWritesIt)
{
    // The high byte is the scan code, the low byte the character. A character is quoted only when
    // its scan code fits: 1E41h gives "A", but 3B41h stays in hex, since "A" would read back as
    // 1E41h. The largest 32-bit time tries the longest number.
    const struct {
        uint8_t number;
        uint16_t code;
        uint32_t ms;
        const char* line;
    } cases[] = {
        {1, 0x4400, 3500, "--- key 1 F10 at 3500 ms\n"},
        {2, 0xE00D, 0, "--- key 2 GreyEnter at 0 ms\n"},
        {3, 0x1E61, 12, "--- key 3 \"a\" at 12 ms\n"},
        {4, 0x1E41, 12, "--- key 4 \"A\" at 12 ms\n"},
        {5, 0x3920, 12, "--- key 5 \" \" at 12 ms\n"},
        {6, 0x2C1A, 4294967295u, "--- key 6 0x2C1A at 4294967295 ms\n"},
        {7, 0x3B41, 1, "--- key 7 0x3B41 at 1 ms\n"},  // not the scan code of A
        {8, 0x0022, 1, "--- key 8 0x0022 at 1 ms\n"},  // a quote cannot be quoted
        {64, 0x0023, 1, "--- key 64 0x0023 at 1 ms\n"},
    };
    for (const auto& c : cases) {
        char line[SeparatorSize];
        EXPECT_EQ(FormatKeySeparator(c.number, c.code, c.ms, line), std::string(c.line).size());
        EXPECT_EQ(std::string(line), c.line);
    }
    char line[SeparatorSize];
    FormatEndSeparator(5200, line);
    EXPECT_EQ(std::string(line), "--- end at 5200 ms\n");
}

TEST(ScreenDump, AKeyTokenReadsBackAsTheSameKey)
{
    // Some of these codes have names and others only a hex form; either way the token must parse
    // to the same 16 bits.
    for (uint16_t code :
         {0x011B, 0x1C0D, 0x0E08, 0x50E0, 0x5300, 0x0B30, 0x1071, 0x002D, 0x0001, 0x0022, 0x0423, 0xFFFF}) {
        char token[KeyTokenSize];
        const uint8_t length = FormatKeyToken(code, token);
        MachineProfile profile;
        SetDefaultProfile(profile);
        EXPECT_EQ(AddKeyScript(Span{token, token + length}, profile), nullptr) << token;
        ASSERT_EQ(profile.keyCount, 1) << token;
        EXPECT_EQ(profile.keys[0].code, code) << token;
    }
}

TEST(ScreenDump, TheProfileNamesTheDumpFile)
{
    EXPECT_EQ(ProfileWith({}).screenDump, std::string());
    EXPECT_EQ(ProfileWith({"screen_dump = SCREENS.TXT"}).screenDump, std::string("SCREENS.TXT"));
    MachineProfile profile;
    SetDefaultProfile(profile);
    const std::string tooLong = "screen_dump = " + std::string(ProfilePathSize, 'S') + "\n";
    ProfileError error;
    EXPECT_FALSE(ParseMachineProfile(tooLong.data(), uint32_t(tooLong.size()), profile, error));
    EXPECT_EQ(error.line, 1u);
}

void WriteAt(uint8_t page, uint8_t row, uint8_t column, char character, uint8_t attribute)
{
    // Function 02h puts the page's cursor on the cell and 09h writes there without moving it. The
    // cursor stays on the last cell written, which the cursor checks on the dumps rely on.
    CallVideoBios(0x0200, uint16_t(page << 8), 0, uint16_t(row << 8 | column));
    CallVideoBios(uint16_t(0x0900 | uint8_t(character)), uint16_t(page << 8 | attribute), 1);
}

// AH chooses the int 16h function: 10h takes the next key, 11h only looks for one, 05h stores the
// key given in CX. The tests use the returned AX only after 10h.
uint16_t ReadKey(uint8_t ah = 0x10, uint16_t cx = 0)
{
    Registers regs = {};
    regs.a.h = ah;
    regs.c.x = cx;
    CallInterrupt(0x16, regs);
    return regs.a.x;
}

TEST(ScreenDumps, AreTakenBeforeEachScriptedKeyIsHandedOver)
{
    ScratchDirectory directory;
    const std::string path = directory.Path() + "/SCREENS.TXT";
    InstallTestNotebook({"screen_dump = " + path, "keys = Enter @2000 F10 \"q\""});
    CallVideoBios(0x0003);
    // Shape 2000h hides the cursor for the first dump; shape 0D0Eh, set before F10 is read, shows
    // it again.
    CallVideoBios(0x0100, 0, 0x2000);
    WriteAt(0, 0, 0, 'A', 0x1F);
    EXPECT_EQ(ReadKey(), 0x1C0D);
    WriteAt(0, 0, 1, 'B', 0x4E);
    // The stored key is returned ahead of F10 and, not being scripted, uses up no key number.
    ReadKey(0x05, 0x0001);
    EXPECT_EQ(ReadKey(), 0x0001) << "a key the program stored itself";
    // Looking for a key takes no dump: the C written next still appears in the dump for F10.
    ReadKey(0x11);
    WriteAt(0, 10, 32, 'C', 0x07);
    CallVideoBios(0x0100, 0, 0x0D0E);
    EXPECT_EQ(ReadKey(), 0x4400);
    WriteAt(1, 5, 5, 'D', 0x30);
    CallVideoBios(0x0501);
    EXPECT_EQ(ReadKey(), 0x1071);
    WriteAt(1, 5, 6, 'E', 0x30);
    // No program exits here, so the test asks for the closing dump itself. The E, written after
    // the last key, is in this dump alone.
    Notebook().DumpScreenAtEnd();

    const std::vector<ScreenDump> screens = ReadScreenDumps(path);
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[0].separator, "key 1 Enter at 0 ms");
    EXPECT_EQ(screens[1].separator, "key 2 F10 at 2000 ms") << "no dump before the stored key; the time it came";
    EXPECT_EQ(screens[2].separator, "key 3 \"q\" at 2000 ms");
    EXPECT_EQ(screens[3].separator, "end at 2000 ms");

    EXPECT_EQ(screens[0].Text(0, 0, 3), "A  ");
    EXPECT_EQ(screens[0].Attribute(0, 0), 0x1F);
    EXPECT_EQ(screens[0].cursorVisible, false);
    EXPECT_EQ(screens[1].Text(0, 0, 3), "AB ");
    EXPECT_EQ(screens[1].Attribute(0, 1), 0x4E);
    EXPECT_EQ(screens[1].Text(10, 32), "C");
    EXPECT_EQ(screens[1].cursorRow, 10);
    EXPECT_EQ(screens[1].cursorColumn, 32);
    EXPECT_EQ(screens[1].cursorVisible, true);
    EXPECT_EQ(screens[2].Text(5, 5, 2), "D ") << "page 1 is shown";
    EXPECT_FALSE(screens[2].Shows("AB"));
    EXPECT_EQ(screens[2].cursorRow, 5) << "page 1's cursor";
    EXPECT_EQ(screens[2].cursorColumn, 5);
    EXPECT_EQ(screens[3].Text(5, 5, 2), "DE");
    EXPECT_EQ(screens[3].Attribute(5, 6), 0x30);
}

TEST(ScreenDumps, ARunEndsWithADumpOnlyWhenTheProfileAsksForOne)
{
    const ScreenRun dumped = RunWithScreens({"keys = Enter"}, {"/?"});
    EXPECT_TRUE(dumped.run.exited);
    EXPECT_EQ(dumped.run.after.videoCalls, 0u) << "the usage text goes through DOS";
    ASSERT_EQ(dumped.screens.size(), 1u) << "the program reads no key";
    // rfind from position 0 tests for a prefix, so the end time is left open.
    EXPECT_EQ(dumped.screens[0].separator.rfind("end at ", 0), 0u) << dumped.screens[0].separator;
    for (int row = 0; row < ScreenRows; ++row) EXPECT_EQ(dumped.screens[0].rows[size_t(row)], Blanks(80));
    std::string plainRow;
    for (int column = 0; column < ScreenColumns; ++column) plainRow += "07";
    EXPECT_EQ(dumped.screens[0].attributes, std::vector<std::string>(ScreenRows, plainRow));
    EXPECT_TRUE(dumped.screens[0].cursorVisible);

    ScratchDirectory directory;
    const QuorinRun plain = RunIn(directory.Path(), {"keys = Enter"}, {"/?"});
    EXPECT_TRUE(plain.exited);
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path())) << "no dump file without screen_dump";
}

}  // namespace

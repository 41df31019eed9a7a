// The video BIOS through int 10h: mode 03h, cursors per page, cell writes and reads, the shown
// page, the bell, and faults for whatever the notebook does not model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/notebook.h"

namespace {

// Drives the notebook's int 10h model with raw register values and checks what it leaves behind:
// cells, cursors, counters, log entries and fault texts. Small helpers pack page, row, column and
// attribute into registers, a page scan compares all 2000 cells so that a stray write shows, and a
// log filter keeps the video entries. They all act on the notebook currently installed, so each
// test installs one before its first call. Tests whose cases need a blank screen or an empty log
// install a new one for each case.
void SetCursor(uint8_t page, uint8_t row, uint8_t column)
{
    CallVideoBios(0x0200, uint16_t(page << 8), 0, uint16_t(row << 8 | column));
}
void Write(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count)
{
    // No row or column is passed: function 09h starts at the page's own cursor, so SetCursor has
    // to come first.
    CallVideoBios(uint16_t(0x0900 | character), uint16_t(page << 8 | attribute), count);
}

std::vector<std::string> VideoLog()
{
    std::vector<std::string> lines;
    for (const std::string& line : DescribeLog(Notebook().Log())) {
        // Modelled calls are logged as "int10", those that fault as "int 10" with the registers,
        // hence the two prefixes. Passing 0 to rfind makes each a test of the line's start.
        if (line.rfind("int10", 0) == 0 || line.rfind("int 10", 0) == 0 || line == "bell") lines.push_back(line);
    }
    return lines;
}

// Every cell of `page` is a blank in attribute 07h except `written`, which hold `character` in `attribute`.
void ExpectPage(uint8_t page, const std::vector<std::pair<int, int>>& written, uint8_t character, uint8_t attribute,
                const std::string& label)
{
    const VideoModel& video = Notebook().Video();
    for (uint8_t row = 0; row < ScreenRows; ++row) {
        for (uint8_t column = 0; column < ScreenColumns; ++column) {
            bool isWritten = false;
            // With an empty list no cell counts as written, so the character and attribute
            // arguments go unused and callers pass 0 for both.
            for (const auto& [r, c] : written) isWritten = isWritten || (r == row && c == column);
            EXPECT_EQ(video.CharacterAt(page, row, column), isWritten ? character : 0x20)
                << label << " page " << int(page) << " at " << int(row) << "," << int(column);
            EXPECT_EQ(video.AttributeAt(page, row, column), isWritten ? attribute : 0x07)
                << label << " page " << int(page) << " at " << int(row) << "," << int(column);
        }
    }
}

TEST(VideoModel, ModeThreeBlanksBothPagesAndResetsCursorsShapePageAndBlinking)
{
    InstallTestNotebook({});
    for (uint8_t page = 0; page < 2; ++page) {
        SetCursor(page, 7, 12);
        // Row 7, column 12 is cell 572, and 300 cells reach cell 871 in row 10, so the reset has
        // several rows to clear on each page.
        Write(page, 'X', 0x4E, 300);
    }
    CallVideoBios(0x0100, 0, 0x2000);
    CallVideoBios(0x0501);
    CallVideoBios(0x1003, 0x0000);
    // Row 8, column 0 is cell 640, inside the run. If page 1 were still blank here, the checks
    // after mode 03h would prove nothing.
    ASSERT_EQ(Notebook().Video().CharacterAt(1, 8, 0), 'X');

    CallVideoBios(0x0003);
    const VideoModel& video = Notebook().Video();
    for (uint8_t page = 0; page < 2; ++page) {
        ExpectPage(page, {}, 0, 0, "after mode 03h");
        EXPECT_EQ(video.CursorRow(page), 0);
        EXPECT_EQ(video.CursorColumn(page), 0);
    }
    EXPECT_EQ(video.CursorShape(), 0x0607);
    EXPECT_TRUE(video.CursorVisible());
    EXPECT_EQ(video.ShownPage(), 0);
    EXPECT_FALSE(video.BackgroundIntensity()) << "mode 03h selects blinking";
    EXPECT_EQ(VideoLog().back(), "int10 00 mode 03");
}

TEST(VideoModel, EachPageKeepsItsCursorAsGivenAndTheShapeReadsBack)
{
    InstallTestNotebook({});
    // Columns 80 and 255 lie off the screen, yet must read back unchanged: the model neither
    // clamps nor wraps a cursor when it is set.
    const struct {
        uint8_t page, row, column;
        uint16_t shape;
    } cases[] = {
        {0, 0, 0, 0x0607},
        {1, 24, 79, 0x0D0E},
        {0, 12, 80, 0x2000},  // just after a write in column 79
        {1, 3, 255, 0x0F0F},
    };
    for (const auto& c : cases) {
        CallVideoBios(0x0100, 0, c.shape);
        SetCursor(c.page, c.row, c.column);
        const Registers read = CallVideoBios(0x0300, uint16_t(c.page << 8));
        EXPECT_EQ(read.d.h, c.row);
        EXPECT_EQ(read.d.l, c.column);
        EXPECT_EQ(read.c.x, c.shape);
    }
    EXPECT_EQ(CallVideoBios(0x0300, 0x0000).d.x, 12 << 8 | 80) << "page 0 kept its cursor while page 1's moved";
    EXPECT_EQ(CallVideoBios(0x0300, 0x0100).d.x, 3 << 8 | 255);
}

TEST(VideoModel, AWriteRepeatsAtTheCursorWhichStaysWhereItWas)
{
    // Cells are counted on across rows: 4 from row 0, column 78 are cells 78 to 81, and the last
    // two fall in row 1. Row 3, column 80 is cell 320, which is row 4, column 0. Row 25 starts at
    // cell 2000, one past the page, so nothing is written.
    const struct {
        const char* label;
        uint8_t page, row, column;
        uint16_t count;
        std::vector<std::pair<int, int>> written;
    } cases[] = {
        {"one cell", 0, 3, 10, 1, {{3, 10}}},
        {"a run", 1, 3, 10, 5, {{3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}}},
        {"past column 79 into the next row", 0, 0, 78, 4, {{0, 78}, {0, 79}, {1, 0}, {1, 1}}},
        {"stops at the end of the page", 0, 24, 78, 5, {{24, 78}, {24, 79}}},
        {"a count of 0", 1, 2, 0, 0, {}},
        {"column 80 addresses the next row", 0, 3, 80, 2, {{4, 0}, {4, 1}}},
        {"from outside the page", 1, 25, 0, 3, {}},
        {"a count of FFFFh stops at the end of the page", 0, 24, 79, 0xFFFF, {{24, 79}}},
    };
    for (const auto& c : cases) {
        InstallTestNotebook({});
        SetCursor(c.page, c.row, c.column);
        Write(c.page, 0xC4, 0x1F, c.count);
        ExpectPage(c.page, c.written, 0xC4, 0x1F, c.label);
        ExpectPage(uint8_t(c.page ^ 1), {}, 0, 0, c.label);
        EXPECT_EQ(CallVideoBios(0x0300, uint16_t(c.page << 8)).d.x, c.row << 8 | c.column) << c.label;
    }
}

TEST(VideoModel, ReadsTheCharacterAndAttributeUnderEachPagesCursor)
{
    InstallTestNotebook({});
    const struct {
        uint8_t page, row, column, character, attribute;
    } cells[] = {
        {0, 0, 0, 'Q', 0x1F},
        {0, 24, 79, 0xD9, 0x70},
        {1, 0, 0, 'R', 0x4E},
        {1, 12, 40, 0x10, 0x8F},
    };
    // All cells are written before the first is read, so a write that landed on another case's
    // cell would show in the reads below.
    for (const auto& c : cells) {
        SetCursor(c.page, c.row, c.column);
        Write(c.page, c.character, c.attribute, 1);
    }
    for (const auto& c : cells) {
        SetCursor(c.page, c.row, c.column);
        const Registers read = CallVideoBios(0x0800, uint16_t(c.page << 8));
        EXPECT_EQ(read.a.l, c.character);
        EXPECT_EQ(read.a.h, c.attribute);
    }
    SetCursor(0, 12, 40);
    EXPECT_EQ(CallVideoBios(0x0800, 0x0000).a.x, 0x0720) << "page 0 under page 1's cell";
}

TEST(VideoModel, PageOneIsDrawnUnseenUntilItIsShown)
{
    InstallTestNotebook({});
    SetCursor(0, 1, 1);
    Write(0, 'a', 0x07, 1);
    SetCursor(1, 5, 2);
    Write(1, 'b', 0x1F, 3);
    SetCursor(1, 6, 9);

    ScreenDump shown = CurrentScreen();
    EXPECT_EQ(shown.Text(1, 1), "a");
    EXPECT_EQ(shown.Text(5, 2, 3), "   ") << "page 1's writes do not show while page 0 is shown";
    EXPECT_EQ(shown.cursorRow, 1);
    EXPECT_EQ(shown.cursorColumn, 1);

    CallVideoBios(0x0501);
    // A dump is a snapshot, so it has to be taken again after the page switch.
    shown = CurrentScreen();
    EXPECT_EQ(Notebook().Video().ShownPage(), 1);
    EXPECT_EQ(shown.Text(5, 2, 3), "bbb");
    EXPECT_EQ(shown.Attribute(5, 2), 0x1F);
    EXPECT_EQ(shown.Text(1, 1), " ");
    EXPECT_EQ(shown.cursorRow, 6) << "the shown page's cursor";
    EXPECT_EQ(shown.cursorColumn, 9);
    EXPECT_EQ(VideoLog().back(), "int10 05 page 1");
}

TEST(VideoModel, BitFiveOfTheStartLineHidesTheCursor)
{
    InstallTestNotebook({});
    // The start line is in CH, so its bit 5 is bit 13 of CX, 2000h. 2D0Eh has CH = 2Dh = 0010
    // 1101b and hides the cursor; 0D0Eh differs in that bit alone and shows it.
    const struct {
        uint16_t shape;
        bool visible;
    } cases[] = {
        {0x0607, true}, {0x0D0E, true}, {0x0000, true}, {0x2000, false}, {0x2D0E, false}, {0x3F1F, false},
    };
    for (const auto& c : cases) {
        CallVideoBios(0x0100, 0, c.shape);
        EXPECT_EQ(Notebook().Video().CursorVisible(), c.visible) << std::hex << c.shape;
        EXPECT_EQ(CurrentScreen().cursorVisible, c.visible) << std::hex << c.shape;
    }
}

TEST(VideoModel, TogglesBetweenBlinkingAndBackgroundIntensity)
{
    InstallTestNotebook({});
    EXPECT_FALSE(Notebook().Video().BackgroundIntensity());
    // BL = 0 selects background intensity and BL = 1 blinking, so the flag is the inverse of BL.
    CallVideoBios(0x1003, 0x0000);
    EXPECT_TRUE(Notebook().Video().BackgroundIntensity());
    CallVideoBios(0x1003, 0x0001);
    EXPECT_FALSE(Notebook().Video().BackgroundIntensity());
    EXPECT_EQ(VideoLog(), (std::vector<std::string>{"int10 10 intensity", "int10 10 blinking"}));
}

TEST(VideoModel, CallsItDoesNotModelAreFaults)
{
    // 1301h on page 0 is a form the model knows, but this call hands over no buffer, so the string
    // is not in the program's data. 0083h is mode 03h with bit 7 set, which asks a BIOS to keep
    // the screen contents; it is refused as well.
    const struct {
        uint16_t ax, bx;
        const char* reason;
    } cases[] = {
        {0x0400, 0x0000, "the program called an int 10h function the notebook does not model"},
        {0x0601, 0x0700, "the program called an int 10h function the notebook does not model"},
        {0x0F00, 0x0000, "the program called an int 10h function the notebook does not model"},
        {0x1200, 0x0007, "the program called an int 10h function the notebook does not model"},
        {0x1300, 0x0007, "the program called an int 10h write-string form the notebook does not model"},
        {0x1303, 0x0007, "the program called an int 10h write-string form the notebook does not model"},
        {0x1301, 0x0207, "the program named a video page other than 0 or 1"},
        {0x1301, 0x0007, "the program's string lies outside its data"},
        {0x0013, 0x0000, "the program set a video mode other than 03h"},
        {0x0083, 0x0000, "the program set a video mode other than 03h"},
        {0x0200, 0x0200, "the program named a video page other than 0 or 1"},
        {0x0300, 0xFF00, "the program named a video page other than 0 or 1"},
        {0x0502, 0x0000, "the program named a video page other than 0 or 1"},
        {0x0800, 0x0200, "the program named a video page other than 0 or 1"},
        {0x0941, 0x0207, "the program named a video page other than 0 or 1"},
        {0x0E07, 0x0300, "the program named a video page other than 0 or 1"},
        {0x1000, 0x0000, "the program called an int 10h palette function the notebook does not model"},
        {0x1003, 0x0002, "the program called an int 10h palette function the notebook does not model"},
    };
    for (const auto& c : cases) {
        // A new notebook for each case, because the log is expected to hold this one call and
        // nothing else.
        InstallTestNotebook({});
        try {
            CallVideoBios(c.ax, c.bx, 1);
            ADD_FAILURE() << std::hex << c.ax << " returned";
        } catch (const MachineFault& fault) {
            EXPECT_EQ(fault.what, c.reason) << std::hex << c.ax;
        }
        char eax[9];
        std::snprintf(eax, sizeof eax, "%08X", c.ax);
        // The entry is expected although the call threw, so a call has to be logged before its
        // fault leaves the model. AX = 0400h reads as 00000400.
        EXPECT_EQ(VideoLog(), std::vector<std::string>{"int 10 eax=" + std::string(eax)}) << std::hex << c.ax;
        EXPECT_EQ(Notebook().Video().Bells(), 0);
    }
}

// Int 10h AH=13h AL=01h: `text` at ES:BP, from `row`, `column` of `page` in `attribute`.
void WriteString(uint8_t page, uint8_t attribute, uint8_t row, uint8_t column, std::string text)
{
    Registers regs = {};
    regs.a.x = 0x1301;
    regs.b.x = uint16_t(page << 8 | attribute);
    regs.c.x = uint16_t(text.size());
    regs.d.x = uint16_t(row << 8 | column);
    CallInterruptWithBuffer(0x10, regs, text.data(), uint16_t(text.size()));
}

TEST(VideoModel, AStringIsDrawnInItsAttributeOnItsPageAndTheCursorLeftAfterIt)
{
    InstallTestNotebook({});
    // Putting the cursor elsewhere on the page shows that the string starts at the row and column
    // in DX, not at the cursor.
    SetCursor(1, 3, 3);
    WriteString(1, 0x1E, 5, 10, "ABC");
    const VideoModel& video = Notebook().Video();
    ExpectPage(0, {}, 0, 0, "the other page");
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(video.CharacterAt(1, 5, uint8_t(10 + i)), 'A' + i);
        EXPECT_EQ(video.AttributeAt(1, 5, uint8_t(10 + i)), 0x1E);
    }
    EXPECT_EQ(video.CharacterAt(1, 5, 13), 0x20);
    EXPECT_EQ(video.CursorRow(1), 5);
    EXPECT_EQ(video.CursorColumn(1), 13);
    EXPECT_EQ(video.CursorRow(0), 0);
    EXPECT_EQ(video.CursorColumn(0), 0);
    EXPECT_EQ(video.CallsOf(0x13), 1u);
    EXPECT_TRUE(VideoLog().empty()) << "a string is a cell write: counted, not logged";
}

TEST(VideoModel, AStringGoesThroughTheTeletypeWrappingAndScrollingAtTheEdges)
{
    InstallTestNotebook({});
    const VideoModel& video = Notebook().Video();
    // x and y fill columns 78 and 79, z wraps to row 3, column 0, and the cursor ends at column 1.
    WriteString(0, 0x4F, 2, 78, "xyz");
    EXPECT_EQ(video.CharacterAt(0, 2, 78), 'x');
    EXPECT_EQ(video.CharacterAt(0, 2, 79), 'y');
    EXPECT_EQ(video.CharacterAt(0, 3, 0), 'z');
    EXPECT_EQ(video.AttributeAt(0, 3, 0), 0x4F);
    EXPECT_EQ(video.CursorRow(0), 3);
    EXPECT_EQ(video.CursorColumn(0), 1);

    // Writing the last cell moves the cursor off the page, so the rows shift up by one: the ! goes
    // from row 24 to 23, the z from row 3 to 2.
    WriteString(0, 0x4F, 24, 79, "!");
    EXPECT_EQ(video.CharacterAt(0, 23, 79), '!') << "the bottom-right cell scrolls the page up a row";
    EXPECT_EQ(video.CharacterAt(0, 2, 0), 'z');
    EXPECT_EQ(video.CharacterAt(0, 24, 0), 0x20);
    EXPECT_EQ(video.CursorRow(0), 24);
    EXPECT_EQ(video.CursorColumn(0), 0);

    // a goes to column 5 and b to 6; the backspace returns to 6, where c replaces b. After the
    // return d takes column 0, the line feed keeps column 1, and e lands in row 11, column 1,
    // leaving the cursor at 2. The bell moves nothing.
    WriteString(0, 0x4F, 10, 5, "ab\bc\rd\ne\a");
    EXPECT_EQ(video.CharacterAt(0, 10, 5), 'a');
    EXPECT_EQ(video.CharacterAt(0, 10, 6), 'c') << "the backspace steps back";
    EXPECT_EQ(video.CharacterAt(0, 10, 0), 'd') << "the return goes to column 0";
    EXPECT_EQ(video.CharacterAt(0, 11, 1), 'e') << "the line feed goes a row down";
    EXPECT_EQ(video.CursorRow(0), 11);
    EXPECT_EQ(video.CursorColumn(0), 2);
    EXPECT_EQ(video.Bells(), 1);
    EXPECT_EQ(VideoLog(), std::vector<std::string>{"bell"});
}

TEST(VideoModel, ACellReadOutsideThePageIsAFault)
{
    InstallTestNotebook({});
    // Row 24, column 80 is cell 2000, one past the last. Setting the cursor there is allowed; the
    // fault comes only with the read.
    SetCursor(1, 24, 80);
    EXPECT_THROW(CallVideoBios(0x0800, 0x0100), MachineFault);
    SetCursor(0, 24, 79);
    EXPECT_EQ(CallVideoBios(0x0800, 0x0000).a.x, 0x0720) << "the last cell is inside";
}

TEST(VideoModel, TheBellIsCountedAndLoggedAndDrawsNothing)
{
    InstallTestNotebook({});
    SetCursor(0, 4, 4);
    for (int i = 0; i < 3; ++i) CallVideoBios(0x0E07);
    EXPECT_EQ(Notebook().Video().Bells(), 3);
    EXPECT_EQ(VideoLog(), (std::vector<std::string>{"bell", "bell", "bell"}));
    ExpectPage(0, {}, 0, 0, "after the bells");
    EXPECT_EQ(CallVideoBios(0x0300).d.x, 4 << 8 | 4) << "the bell does not move the cursor";
}

TEST(VideoModel, TeletypeWritesOnTheShownPageWrapsAndScrolls)
{
    InstallTestNotebook({});
    // The teletype calls below name no page in BX, yet must draw on page 1, because the shown page
    // decides.
    CallVideoBios(0x0501);
    SetCursor(1, 0, 0);
    Write(1, ' ', 0x1E, 1);  // the attribute the teletype keeps
    // H and i take row 0; the return and line feed lead to row 1, column 0; x is drawn there, the
    // backspace steps onto it and y replaces it. The cursor ends at row 1, column 1.
    for (char c : {'H', 'i', '\r', '\n', 'x', '\b', 'y'}) CallVideoBios(uint16_t(0x0E00 | uint8_t(c)));
    const VideoModel& video = Notebook().Video();
    EXPECT_EQ(video.CharacterAt(1, 0, 0), 'H');
    EXPECT_EQ(video.AttributeAt(1, 0, 0), 0x1E) << "the cell keeps its attribute";
    EXPECT_EQ(video.CharacterAt(1, 0, 1), 'i');
    EXPECT_EQ(video.CharacterAt(1, 1, 0), 'y') << "backspace, then y over x";
    EXPECT_EQ(CallVideoBios(0x0300, 0x0100).d.x, 1 << 8 | 1);
    ExpectPage(0, {}, 0, 0, "page 0 is not shown");

    SetCursor(1, 24, 0);
    Write(1, ' ', 0x2C, 80);
    SetCursor(1, 24, 78);
    // a and b fill columns 78 and 79. Passing the last cell scrolls the page at once, without
    // waiting for another character.
    for (char c : std::string("ab")) CallVideoBios(uint16_t(0x0E00 | c));
    EXPECT_EQ(video.CharacterAt(1, 23, 78), 'a') << "the bottom row moved up";
    EXPECT_EQ(video.CharacterAt(1, 23, 79), 'b');
    EXPECT_EQ(video.AttributeAt(1, 23, 79), 0x2C);
    for (uint8_t column = 0; column < ScreenColumns; ++column) {
        EXPECT_EQ(video.CharacterAt(1, 24, column), ' ');
        EXPECT_EQ(video.AttributeAt(1, 24, column), 0x2C) << "the new row in the attribute found at the cursor";
    }
    EXPECT_EQ(video.CharacterAt(1, 0, 0), 'y') << "row 1 is now row 0";
    EXPECT_EQ(CallVideoBios(0x0300, 0x0100).d.x, 24 << 8 | 0);
    // Entry 0 is the page switch. The cursor move and cell write that followed left no entries, so
    // the first teletype character, H or 48h, is entry 1.
    EXPECT_EQ(VideoLog()[1], "int10 0E 48");
}

TEST(VideoModel, TheLogKeepsScreenWideCallsAndCountsCellTraffic)
{
    InstallTestNotebook({});
    CallVideoBios(0x0003);
    CallVideoBios(0x1003, 0x0000);
    CallVideoBios(0x0100, 0, 0x2000);
    for (uint8_t row = 0; row < ScreenRows; ++row) {
        for (uint8_t column = 0; column < ScreenColumns; ++column) {
            // Draws a cell as a program would: read the cursor, write, then set the cursor one
            // column on, since the write does not move it. After column 79 it stands at 80 until
            // the call below the inner loop starts the next row.
            const uint16_t cursor = CallVideoBios(0x0300, 0x0100).d.x;
            Write(1, '.', 0x17, 1);
            SetCursor(1, uint8_t(cursor >> 8), uint8_t((cursor & 0xFF) + 1));
        }
        // The last pass sets row 25, which is off the page and is accepted.
        SetCursor(1, uint8_t(row + 1), 0);
    }
    CallVideoBios(0x0501);
    CallVideoBios(0x0100, 0, 0x0D0E);
    EXPECT_EQ(VideoLog(), (std::vector<std::string>{"int10 00 mode 03", "int10 10 intensity", "int10 01 shape 2000",
                                                    "int10 05 page 1", "int10 01 shape 0D0E"}));
    const VideoModel& video = Notebook().Video();
    EXPECT_EQ(video.CallsOf(0x09), 2000u);
    EXPECT_EQ(video.CallsOf(0x03), 2000u);
    // 2000 moves come from the inner loop and 25 from the row ends. Adding 2000 writes, 2000 reads
    // and the five logged calls gives 2025 + 2000 + 2000 + 5 = 6030.
    EXPECT_EQ(video.CallsOf(0x02), 2025u);
    EXPECT_EQ(video.Calls(), 6030u);
    EXPECT_EQ(CurrentScreen().Text(24, 0, 80), std::string(80, '.'));
}

}  // namespace

// The screen and keyboard primitives on the virtual notebook's video and keyboard BIOS.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/virtual_notebook.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"
#include "tui/keyboard.h"
#include "tui/layout.h"
#include "tui/screen.h"

namespace {

// Reads the cells from the video model, not from anything the program remembers. Keep from + count
// at 255 or below: the loop counter is a byte and would wrap before reaching a larger end, so the
// loop would not stop.
std::string RowText(uint8_t page, uint8_t row, uint8_t from, uint8_t count)
{
    std::string text;
    for (uint8_t c = from; c < from + count; ++c) text += char(Notebook().Video().CharacterAt(page, row, c));
    return text;
}

// The notebook comes first, as InitScreen works on the one that is installed. Tests that loop over
// cases call this for each case to begin again with blank pages.
void FreshScreen(const std::vector<std::string>& profile = {})
{
    InstallTestNotebook(profile);
    InitScreen();
}

TEST(PutString, ClipsAtTheRightEdgeAndNeverWraps)
{
    const ProgramStateGuard guard;
    FreshScreen();
    // Columns 75 to 79 have room for five characters, so "fgh" is dropped.
    SetCursor(3, 75);
    PutString("abcdefgh");
    EXPECT_EQ(RowText(0, 3, 75, 5), "abcde");
    EXPECT_EQ(RowText(0, 4, 0, 3), "   ") << "the row below is not touched";
    int16_t row, column;
    GetCursor(row, column);
    EXPECT_EQ(column, 80) << "the cursor stands past the edge; later writes on the row are dropped";
}

// Every character is a cell, as PutChar draws it: those a teletype acts on too, and the bottom-right
// cell, where a teletype would scroll. Drawn on the page not on view, in the current attribute.
TEST(PutString, DrawsEveryCharacterAsItsCellWhereverItStands)
{
    const ProgramStateGuard guard;
    const struct {
        const char* name;
        int16_t row, column;
        std::string text;
    } cases[] = {
        {"teletype controls", 10, 3, "a\a\b\t\n\rz"},
        {"up to the bottom-right cell", 24, 74, "uvwxyz"},
        {"a control in the last column", 12, 77, "ab\n"},
    };
    for (const auto& c : cases) {
        FreshScreen();
        // From here drawing goes to page 1 while page 0 stays on view, so the checks below can
        // tell the two apart.
        FlipWorkPage();
        // The foreground 14 goes into the low half of the attribute and the background 1 into the
        // high half, giving 0x1E.
        SetColours(14, 1);
        SetCursor(c.row, c.column);
        PutString(c.text.c_str());
        const VideoModel& video = Notebook().Video();
        for (size_t i = 0; i < c.text.size(); ++i) {
            const uint8_t column = uint8_t(c.column + i);
            EXPECT_EQ(video.CharacterAt(1, uint8_t(c.row), column), uint8_t(c.text[i])) << c.name << " at " << i;
            EXPECT_EQ(video.AttributeAt(1, uint8_t(c.row), column), 0x1E) << c.name << " at " << i;
        }
        // The row must not change even after a line feed, and each character moves the column by
        // one: six characters from column 74 leave it at 80, past the last cell.
        EXPECT_EQ(video.CursorRow(1), c.row) << c.name;
        EXPECT_EQ(video.CursorColumn(1), c.column + c.text.size()) << c.name;
        // The bell character in the first case must be drawn, not rung.
        EXPECT_EQ(video.Bells(), 0) << c.name;
        EXPECT_EQ(RowText(0, uint8_t(c.row), 0, 80), std::string(80, ' ')) << c.name << ": the page on view";
        // Had the page scrolled, the text just drawn would stand one row higher.
        EXPECT_EQ(RowText(1, uint8_t(c.row - 1), 0, 80), std::string(80, ' ')) << c.name << ": nothing scrolled";
    }
}

TEST(PutCharRepeat, WritesNothingForZeroOrNegativeCounts)
{
    const ProgramStateGuard guard;
    FreshScreen();
    SetCursor(0, 0);
    PutCharRepeat('x', 0);
    PutCharRepeat('x', -3);
    EXPECT_EQ(RowText(0, 0, 0, 2), "  ");
    // The two characters land in columns 0 and 1, which also shows that the zero and negative
    // counts left the cursor in place.
    PutCharRepeat('x', 2);
    EXPECT_EQ(RowText(0, 0, 0, 3), "xx ");
}

TEST(PutCharRepeat, ClipsAtTheRightEdgeAndLaterCellsOnTheRowAreDropped)
{
    const ProgramStateGuard guard;
    FreshScreen();
    SetCursor(6, 77);
    // Columns 77 to 79 take three of the five, and the cursor stops at 80, so the 'y' that follows
    // has no cell to go to.
    PutCharRepeat('x', 5);
    PutChar('y');
    EXPECT_EQ(RowText(0, 6, 76, 4), " xxx");
    EXPECT_EQ(RowText(0, 7, 0, 3), "   ") << "the row below is not touched";
    EXPECT_EQ(Notebook().Video().CursorColumn(0), 80);
}

// The program keeps each page's cursor itself rather than asking the BIOS before every cell; after
// any drawing it must stand where the BIOS has it, on either page.
TEST(Cursor, WhereTheProgramKeepsItIsWhereTheBiosHasIt)
{
    const ProgramStateGuard guard;
    struct Case {
        const char* name;
        // Lambdas without captures convert to a plain function pointer, so each case can carry its
        // own drawing.
        void (*draw)();
    };
    // clang-format off
    const Case cases[] = {
        {"PutChar", [] { SetCursor(1, 5); PutChar('a'); }},
        {"PutString past the edge", [] { SetCursor(1, 78); PutString("abc"); }},
        {"PutCharRepeat", [] { SetCursor(2, 0); PutCharRepeat('b', 3); }},
        {"FillRect", [] { FillRect(3, 10, 4, 12, 'c'); }},
        {"ClearToEndOfLine", [] { SetCursor(5, 70); ClearToEndOfLine(); }},
        {"ReplaceCharAt", [] { ReplaceCharAt(6, 7, 'd'); }},
        {"a column left of the screen", [] { SetCursor(7, -1); PutChar('e'); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The same drawing runs on both pages, each time from a fresh screen, because each page
        // has its own cursor.
        for (uint8_t page = 0; page < 2; ++page) {
            FreshScreen();
            // A fresh screen draws on page 0, so a single flip selects page 1.
            if (page == 1) FlipWorkPage();
            c.draw();
            int16_t row, column;
            // GetCursor gives the position the program keeps; the video model gives the one the
            // BIOS holds.
            GetCursor(row, column);
            EXPECT_EQ(row, Notebook().Video().CursorRow(page)) << c.name << ", page " << int(page);
            EXPECT_EQ(column, Notebook().Video().CursorColumn(page)) << c.name << ", page " << int(page);
        }
    }
    FreshScreen();
    // As a byte, -1 is 255. The last case of the table needs the program's own copy to read 255 as
    // well, or the two would differ.
    SetCursor(7, -1);
    PutChar('e');
    EXPECT_EQ(Notebook().Video().CursorColumn(0), 255) << "the BIOS keeps a byte";
    EXPECT_EQ(RowText(0, 7, 0, 80), std::string(80, ' ')) << "a column past the edge draws nothing";
}

TEST(FillRect, FillsInTheAttributeAndLeavesTheCursorBottomLeft)
{
    const ProgramStateGuard guard;
    FreshScreen();
    SetColours(14, 3);
    // The arguments are top, left, bottom and right, with both ends included: one row, columns 10
    // to 12. The check reads one column more on each side to catch a fill that is too wide.
    FillRect(5, 10, 5, 12, '#');
    EXPECT_EQ(RowText(0, 5, 9, 5), " ### ");
    // Foreground 14 on background 3 gives 0x3E.
    EXPECT_EQ(Notebook().Video().AttributeAt(0, 5, 11), 0x3E);
    int16_t row, column;
    GetCursor(row, column);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 10);
}

TEST(Pages, DrawingOnThePageNotOnViewShowsOnlyAfterTheFlip)
{
    const ProgramStateGuard guard;
    FreshScreen();
    // Moves only the drawing to page 1. The text is complete there before FlipShownPage brings it
    // into view.
    FlipWorkPage();
    SetCursor(0, 0);
    PutString("next");
    EXPECT_EQ(Notebook().Video().ShownPage(), 0) << "after FlipWorkPage alone nothing on view changes";
    EXPECT_EQ(RowText(0, 0, 0, 4), "    ");
    FlipShownPage();
    EXPECT_EQ(Notebook().Video().ShownPage(), 1);
    EXPECT_EQ(RowText(1, 0, 0, 4), "next");
}

TEST(Cursor, HiddenAndShownByItsShape)
{
    FreshScreen();
    HideCursor();
    EXPECT_FALSE(Notebook().Video().CursorVisible());
    ShowCursor();
    EXPECT_TRUE(Notebook().Video().CursorVisible());
    EXPECT_EQ(Notebook().Video().CursorShape(), 0x0D0E);
}

TEST(InitScreen, SelectsBackgroundIntensity)
{
    FreshScreen();
    // With this on, the top bit of an attribute selects a bright background instead of blinking.
    EXPECT_TRUE(Notebook().Video().BackgroundIntensity());
    EXPECT_EQ(TextAttr, 0x07);
}

TEST(Beep, RingsTheBell)
{
    FreshScreen();
    Beep();
    Beep();
    EXPECT_EQ(Notebook().Video().Bells(), 2);
}

TEST(ReplaceCharAt, GivesBackWhatStoodThere)
{
    const ProgramStateGuard guard;
    FreshScreen();
    SetCursor(2, 2);
    PutChar('q');
    // One call does both: it returns the old character and puts the new one in the same cell.
    EXPECT_EQ(ReplaceCharAt(2, 2, '*'), 'q');
    EXPECT_EQ(RowText(0, 2, 2, 1), "*");
}

TEST(Keys, CharacterKeysAndTheirScanCodes)
{
    // The low byte of a key code is its character and the high byte its scan code. A low byte of
    // 0x00 or 0xE0 means no character. CharKeyScan gives 0 for such keys and also for a high byte
    // of 0xE0; otherwise it gives the high byte, so 0x1C0D yields 0x1C.
    const struct {
        KeyCode key;
        bool hasChar;
        uint8_t scan;
    } cases[] = {
        {0x48E0, false, 0x00},  // grey Up
        {0x3B00, false, 0x00},  // F1
        {0xE00D, true, 0x00},   // keypad Enter: a character, but not of the main block
        {0x1C0D, true, 0x1C},  {0x1E61, true, 0x1E},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyHasChar(c.key), c.hasChar) << std::hex << c.key;
        EXPECT_EQ(CharKeyScan(c.key), c.scan) << std::hex << c.key;
    }
}

TEST(Keys, StuffedKeysAreReadBackAndFlushedKeysAreGone)
{
    FreshScreen();
    FlushKeys();
    EXPECT_FALSE(KeyAvailable()) << "flushing an empty buffer returns at once";
    // Keys come back in the order they were stuffed, so reading KeyGoOn leaves KeyF10 in the
    // buffer for the second flush to remove.
    StuffKey(KeyGoOn);
    StuffKey(KeyF10);
    // ASSERT ends the test here if no key is waiting, before ReadKey is asked for one.
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKey(), KeyGoOn);
    FlushKeys();
    EXPECT_FALSE(KeyAvailable());
}

TEST(StatusLine, ShowsTheOverrideUntilItIsClearedAndKeepsColumn79Blank)
{
    const ProgramStateGuard guard;
    FreshScreen();
    SetStatusText("68ABC.BIN");
    DrawStatusLine("Update system BIOS");
    // The override wins over the text passed to DrawStatusLine, and both start at column 1.
    EXPECT_EQ(RowText(0, 24, 1, 9), "68ABC.BIN");
    // Nine cells, columns 70 to 78. The space after \xB3 also ends the hex escape, which would
    // otherwise take the F and the 1 as further digits.
    EXPECT_EQ(RowText(0, 24, 70, 9), "\xB3 F1=Help");
    EXPECT_EQ(RowText(0, 24, 79, 1), " ");
    // The last cell is blank but still carries the colours of the line.
    EXPECT_EQ(Notebook().Video().AttributeAt(0, 24, 79), 0x70);
    ClearStatusText();
    DrawStatusLine("Update system BIOS");
    EXPECT_EQ(RowText(0, 24, 1, 18), "Update system BIOS");
}

TEST(StatusLine, OverrideKeepsItsFirst61Characters)
{
    const ProgramStateGuard guard;
    FreshScreen();
    // The temporary string is gone when this statement ends, before the line is drawn.
    SetStatusText(std::string(70, 'n').c_str());
    DrawStatusLine("");
    // Columns 1 to 61 hold the text, and the blank at column 62 shows that the 62nd character was
    // cut.
    EXPECT_EQ(RowText(0, 24, 1, 62), std::string(61, 'n') + " ");
}

}  // namespace

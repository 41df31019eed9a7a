// A text page drawn on a terminal: the rows that changed, box characters in UTF-8, the VGA's
// colours in each kind of terminal colour, the cursor.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/terminal_screen.h"

namespace {

// Checks the escape sequences RenderScreen makes from a page of 80 by 25 cells, and the helpers
// SameScreen and ColoursOf. A test starts from BlankScreen, changes cells with Put, and compares
// the output whole, by its beginning, or row by row through Row. The output hides the cursor,
// draws the changed rows with a colour sequence for each run of one attribute, then places the
// cursor and shows it if it is visible. Cells lie as in VGA text memory, character byte then
// attribute byte, so a cell starts at 2 * (row * 80 + column).
TerminalScreen BlankScreen()
{
    TerminalScreen screen = {};
    for (unsigned cell = 0; cell < ScreenCells; ++cell) {
        screen.cells[2 * cell] = ' ';
        // Light grey on black, which 24-bit output writes as 170;170;170 on 0;0;0.
        screen.cells[2 * cell + 1] = 0x07;
    }
    screen.cursor = ScreenCursor{0, 0, 0};
    // Attribute bit 7 then means a bright background; when this is false it means blinking.
    screen.backgroundIntensity = true;
    return screen;
}

void Put(TerminalScreen& screen, unsigned row, unsigned column, const std::string& characters, uint8_t attribute)
{
    // One byte fills one cell, so box characters are given by their VGA codes and not in UTF-8.
    // Text that passes column 79 runs on into the next row.
    for (unsigned char c : characters) {
        screen.cells[2 * (row * ScreenColumns + column)] = c;
        screen.cells[2 * (row * ScreenColumns + column) + 1] = attribute;
        ++column;
    }
}

// The text a terminal shows after drawing `out` on a blank screen of 25 rows: positions followed,
// colours left out.
std::string Row(const std::string& out, unsigned wanted)
{
    std::string text;
    unsigned row = 0;
    for (size_t at = 0; at < out.size();) {
        if (out[at] == '\x1B') {
            // A sequence ends at the first of these letters: H places the cursor, m sets colours,
            // l and h hide and show the cursor, J erases.
            const size_t end = out.find_first_of("HmlhJ", at);
            // Terminal rows count from 1: for "3;1H" stoul reads 3, stops at the semicolon, and
            // the row is 2.
            if (out[end] == 'H') row = unsigned(std::stoul(out.substr(at + 2))) - 1;
            at = end + 1;
            continue;
        }
        // Bytes are collected, not characters, so a box character adds its three UTF-8 bytes to
        // the length.
        if (row == wanted) text += out[at];
        ++at;
    }
    return text;
}

// The 80 columns less the four cells that the next test changes.
const std::string Blanks76(76, ' ');

TEST(TerminalScreen, DrawsOnlyTheRowThatChangedWithItsBoxCharactersAndColours)
{
    const TerminalScreen before = BlankScreen();
    TerminalScreen after = before;
    // Attribute 0x1F is white, 15, on blue, 1; the 0x4E below is yellow, 14, on red, 4. With the
    // blanks after them the row has three runs, hence three colour sequences.
    Put(after, 2, 0, "\xDA\xC4\xBF", 0x1F);
    Put(after, 2, 3, "A", 0x4E);
    EXPECT_EQ(RenderScreen(after, &before, Colours24Bit),
              "\x1B[?25l\x1B[3;1H"
              "\x1B[0;38;2;255;255;255;48;2;0;0;170m\u250C\u2500\u2510"
              "\x1B[0;38;2;255;255;85;48;2;170;0;0mA"
              "\x1B[0;38;2;170;170;170;48;2;0;0;0m" +
                  Blanks76 + "\x1B[0m\x1B[1;1H");
}

TEST(TerminalScreen, WithoutAnEarlierScreenEveryRowIsDrawn)
{
    TerminalScreen screen = BlankScreen();
    Put(screen, 0, 1, "eQuorin", 0x1F);
    // Nine characters from column 70 end at column 78, so one blank closes the row.
    Put(screen, 24, 70, "\xB3 F1=Help", 0x70);
    const std::string out = RenderScreen(screen, nullptr, Colours16);
    for (unsigned row = 0; row < ScreenRows; ++row) {
        EXPECT_EQ(Row(out, row).size(), row == 24 ? 82u : 80u) << "row " << row;  // "\u2502" takes 3 bytes
    }
    EXPECT_EQ(Row(out, 0), " eQuorin" + std::string(72, ' '));
    EXPECT_EQ(Row(out, 24), std::string(70, ' ') + "\u2502 F1=Help ");
}

TEST(TerminalScreen, NothingToDrawLeavesTheCursorAlone)
{
    const TerminalScreen screen = BlankScreen();
    // With no row drawn there is no colour reset either; hiding and placing the cursor is all that
    // is sent.
    EXPECT_EQ(RenderScreen(screen, &screen, Colours24Bit), "\x1B[?25l\x1B[1;1H");
}

struct ColourCase {
    const char* name;
    // The low four bits are the foreground, bits 4 to 6 the background, and bit 7 follows
    // backgroundIntensity: 0xC6 is brown on light red when that is true, blinking brown on red
    // when it is false.
    uint8_t attribute;
    bool backgroundIntensity;
    TerminalColours colours;
    // Each sequence begins with 0, which resets the colours and blinking set before it.
    const char* sequence;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class TerminalColourCases : public testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColourCases, OneSequenceForTheAttribute)
{
    const ColourCase& c = GetParam();
    const TerminalScreen before = BlankScreen();
    TerminalScreen after = before;
    after.backgroundIntensity = c.backgroundIntensity;
    // One attribute over all 80 columns makes the row a single run, so a single sequence stands
    // before the 80 characters.
    for (unsigned column = 0; column < ScreenColumns; ++column) Put(after, 0, column, "x", c.attribute);
    const std::string out = RenderScreen(after, &before, c.colours);
    const std::string expected = std::string("\x1B[?25l\x1B[1;1H") + c.sequence + std::string(80, 'x');
    EXPECT_EQ(out.substr(0, expected.size()), expected);
}

// The VGA numbers blue 1 and red 4, a terminal the other way round, so background 1 becomes 44 and
// background 4 becomes 41; bright colours use 90 to 97 and 100 to 107. In 256 colours the code is
// 16 + 36r + 6g + b with levels 0 to 5: VGA blue has level 3 and gives 19, white gives 16 + 180 +
// 30 + 5 = 231.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalColourCases,
    testing::Values(
        ColourCase{"WhiteOnBlue24Bit", 0x1F, true, Colours24Bit, "\x1B[0;38;2;255;255;255;48;2;0;0;170m"},
        ColourCase{"WhiteOnBlue256", 0x1F, true, Colours256, "\x1B[0;38;5;231;48;5;19m"},
        ColourCase{"WhiteOnBlue16", 0x1F, true, Colours16, "\x1B[0;97;44m"},
        ColourCase{"BrownOnLightRed24Bit", 0xC6, true, Colours24Bit, "\x1B[0;38;2;170;85;0;48;2;255;85;85m"},
        ColourCase{"BrownOnLightRed256", 0xC6, true, Colours256, "\x1B[0;38;5;130;48;5;203m"},
        ColourCase{"BrownOnLightRed16", 0xC6, true, Colours16, "\x1B[0;33;101m"},
        ColourCase{"BlinkingBrownOnRed16", 0xC6, false, Colours16, "\x1B[0;33;41;5m"},
        ColourCase{"GreyOnMagenta24Bit", 0x57, true, Colours24Bit, "\x1B[0;38;2;170;170;170;48;2;170;0;170m"},
        ColourCase{"DarkGreyOnCyan16", 0x38, true, Colours16, "\x1B[0;90;46m"},
        ColourCase{"YellowOnGreen256", 0x2E, true, Colours256, "\x1B[0;38;5;227;48;5;34m"}),
    testing::PrintToStringParamName());

TEST(TerminalScreen, TheCursorWhereTheProgramPutItShownOnlyWhenVisible)
{
    const TerminalScreen before = BlankScreen();
    TerminalScreen after = before;
    // Row 12 and column 40 count from 0, so the terminal gets 13;41.
    after.cursor = ScreenCursor{12, 40, 1};
    EXPECT_EQ(RenderScreen(after, &before, Colours24Bit), "\x1B[?25l\x1B[13;41H\x1B[?25h");
    after.cursor = ScreenCursor{12, 40, 0};
    EXPECT_EQ(RenderScreen(after, &before, Colours24Bit), "\x1B[?25l\x1B[13;41H");
    // Row 25 is one past the last. Neither a position nor the show sequence may follow, although
    // the cursor is marked visible.
    after.cursor = ScreenCursor{25, 0, 1};
    EXPECT_EQ(RenderScreen(after, &before, Colours24Bit), "\x1B[?25l") << "off the page: no cursor";
}

TEST(TerminalScreen, SameScreenLooksAtCellsCursorAndBlinking)
{
    const TerminalScreen screen = BlankScreen();
    TerminalScreen other = screen;
    EXPECT_TRUE(SameScreen(screen, other));
    // The very last byte, the attribute of the last cell: a comparison that stops short or looks
    // at characters alone would miss it.
    other.cells[2 * ScreenCells - 1] = 0x70;
    EXPECT_FALSE(SameScreen(screen, other));
    // Back to an equal screen, so that each check below rests on one difference.
    other = screen;
    other.cursor.visible = 1;
    EXPECT_FALSE(SameScreen(screen, other));
    other = screen;
    other.backgroundIntensity = false;
    EXPECT_FALSE(SameScreen(screen, other));
}

struct EnvironmentCase {
    const char* term;
    const char* colorTerm;
    TerminalColours colours;
};

TEST(TerminalScreen, ColoursFromTheEnvironment)
{
    // A colorTerm of truecolor or 24bit decides whatever the other variable says; otherwise a name
    // with 256color gives 256 colours, and the rest, a missing name included, 16. Null stands for
    // a variable that is not set, and an empty colorTerm counts the same.
    const EnvironmentCase cases[] = {
        {"xterm-256color", "truecolor", Colours24Bit},
        {"screen", "24bit", Colours24Bit},
        {"xterm-256color", nullptr, Colours256},
        {"tmux-256color", "", Colours256},
        {"xterm", nullptr, Colours16},
        {"linux", nullptr, Colours16},
        {nullptr, nullptr, Colours16},
    };
    for (const EnvironmentCase& c : cases) {
        EXPECT_EQ(ColoursOf(c.term, c.colorTerm), c.colours)
            << (c.term ? c.term : "(none)") << " " << (c.colorTerm ? c.colorTerm : "(none)");
    }
}

}  // namespace

// Escape sequences for a text page: rows positioned absolutely, so a terminal's line wrapping and
// scrolling play no part; one SGR sequence wherever the attribute changes.
#include "platform/host/terminal_screen.h"

#include <cstring>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The VGA's 16 text colours, in attribute order.
const Rgb VgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The nearest entries of xterm's colour cube and grey ramp: its first 16 vary from terminal to terminal.
const uint8_t Nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// The attribute's colour bits are blue, green, red; ANSI numbers them red, green, blue.
int AnsiColour(uint8_t vga) { return (vga & 1) << 2 | (vga & 2) | (vga & 4) >> 2; }

void AppendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

void AppendColour(std::string& out, bool background, uint8_t vga, TerminalColours colours)
{
    out += ';';
    if (colours == Colours24Bit) {
        const Rgb& rgb = VgaPalette[vga];
        out += background ? "48;2;" : "38;2;";
        AppendNumber(out, rgb.r);
        out += ';';
        AppendNumber(out, rgb.g);
        out += ';';
        AppendNumber(out, rgb.b);
    } else if (colours == Colours256) {
        out += background ? "48;5;" : "38;5;";
        AppendNumber(out, Nearest256[vga]);
    } else {
        const unsigned base = vga < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
        AppendNumber(out, base + unsigned(AnsiColour(vga & 7)));
    }
}

void AppendAttribute(std::string& out, uint8_t attribute, bool backgroundIntensity, TerminalColours colours)
{
    const bool blinks = !backgroundIntensity && (attribute & 0x80) != 0;
    out += "\x1B[0";
    AppendColour(out, false, attribute & 0x0F, colours);
    AppendColour(out, true, uint8_t(attribute >> 4 & (backgroundIntensity ? 0x0F : 0x07)), colours);
    if (blinks) out += ";5";
    out += 'm';
}

void AppendUtf8(std::string& out, uint16_t point)
{
    if (point < 0x80) {
        out += char(point);
    } else if (point < 0x800) {
        out += char(0xC0 | point >> 6);
        out += char(0x80 | (point & 0x3F));
    } else {
        out += char(0xE0 | point >> 12);
        out += char(0x80 | (point >> 6 & 0x3F));
        out += char(0x80 | (point & 0x3F));
    }
}

void AppendPosition(std::string& out, unsigned row, unsigned column)
{
    out += "\x1B[";
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, column + 1);
    out += 'H';
}

const uint8_t* RowOf(const TerminalScreen& screen, unsigned row) { return screen.cells + 2 * ScreenColumns * row; }

}  // namespace

bool SameScreen(const TerminalScreen& a, const TerminalScreen& b)
{
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor.row == b.cursor.row &&
           a.cursor.column == b.cursor.column && a.cursor.visible == b.cursor.visible &&
           a.backgroundIntensity == b.backgroundIntensity;
}

std::string RenderScreen(const TerminalScreen& after, const TerminalScreen* before, TerminalColours colours)
{
    std::string out = "\x1B[?25l";  // no cursor dancing over the rows as they are drawn
    const bool everyRow = before == nullptr || before->backgroundIntensity != after.backgroundIntensity;
    bool drawn = false;
    int current = -1;  // the attribute the terminal draws in
    for (unsigned row = 0; row < ScreenRows; ++row) {
        const uint8_t* cells = RowOf(after, row);
        if (!everyRow && std::memcmp(cells, RowOf(*before, row), 2 * ScreenColumns) == 0) continue;
        AppendPosition(out, row, 0);
        for (unsigned column = 0; column < ScreenColumns; ++column) {
            const uint8_t attribute = cells[2 * column + 1];
            if (attribute != current) {
                AppendAttribute(out, attribute, after.backgroundIntensity, colours);
                current = attribute;
            }
            AppendUtf8(out, Cp437CodePoint(cells[2 * column]));
        }
        drawn = true;
    }
    if (drawn) out += "\x1B[0m";
    // A VGA shows no cursor placed off the page.
    const ScreenCursor& cursor = after.cursor;
    if (cursor.row < ScreenRows && cursor.column < ScreenColumns) {
        AppendPosition(out, cursor.row, cursor.column);
        if (cursor.visible) out += "\x1B[?25h";
    }
    return out;
}

TerminalColours ColoursOf(const char* term, const char* colorTerm)
{
    if (colorTerm != nullptr && (std::strstr(colorTerm, "truecolor") || std::strstr(colorTerm, "24bit"))) {
        return Colours24Bit;
    }
    return term != nullptr && std::strstr(term, "256") ? Colours256 : Colours16;
}

// A screen dump: one text page as a person sees it, written line by line into the caller's buffer
// so that the host and the DOS firmware simulator (from video memory) write the same file.
//
// A dump file holds one dump after another, nothing between them. Each dump is 52 lines, each
// ending with '\n':
//   --- key 3 F10 at 3500 ms      before key 3 of the script (counted from 1; named as a script
//                                 writes it: Enter, "a", 0x2C1A) is handed over, virtual time then
//   --- end at 5200 ms            or: the screen as the run ended
//   --- page at 4100 ms           or (screen_dump_pages, host build): a page the program just showed
//   25 lines of 80 characters     each cell's code page 437 character as the Unicode character it
//                                 draws, in UTF-8 (0x00 as a blank, 0xFF as U+00A0); trailing blanks kept
//   25 lines of 160 hex digits    each cell's attribute, two uppercase digits a cell
//   cursor 10 32 visible          the page's cursor, row and column in decimal as the program set
//                                 them, then visible or hidden (from the cursor shape)
#pragma once

#include <stdint.h>

enum : uint8_t { ScreenRows = 25, ScreenColumns = 80 };
enum : uint16_t { ScreenCells = ScreenRows * ScreenColumns, ScreenBytes = 2 * ScreenCells };

struct ScreenCursor {
    uint8_t row;
    uint8_t column;
    uint8_t visible;
};

// The lines after the separator: characters, attributes, the cursor.
enum : uint8_t { DumpLines = 2 * ScreenRows + 1, SeparatorSize = 48 };
// 80 characters of up to 3 UTF-8 bytes, '\n' and NUL.
enum : uint16_t { DumpLineSize = 3 * ScreenColumns + 2 };

// Line `index` (0 to DumpLines - 1) of the dump of `cells`: ScreenBytes in video memory's order,
// character then attribute, row by row. Writes the line with '\n' and NUL; returns its length.
uint16_t FormatDumpLine(const uint8_t* cells, const ScreenCursor& cursor, uint8_t index, char (&line)[DumpLineSize]);

uint8_t FormatKeySeparator(uint8_t number, uint16_t code, uint32_t ms, char (&line)[SeparatorSize]);
uint8_t FormatEndSeparator(uint32_t ms, char (&line)[SeparatorSize]);
// "--- page at 5200 ms": the program has just shown a page (host build, screen_dump_pages).
uint8_t FormatPageSeparator(uint32_t ms, char (&line)[SeparatorSize]);

// The Unicode code point of the character `code` draws in code page 437.
uint16_t Cp437CodePoint(uint8_t code);

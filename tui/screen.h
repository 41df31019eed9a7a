// Screen primitives over the video BIOS (int 10h): one text mode, two pages, a current attribute,
// cell writes that clip at the right edge, a cursor hidden except in text entry.
#pragma once

#include <stdint.h>

enum : int16_t { LastRow = 24, LastColumn = 79 };

// Background x 16 + foreground; every cell write uses it.
extern uint8_t TextAttr;
// The page cursor moves, cell reads and cell writes go to; and the page on view.
extern uint8_t WorkPage;
extern uint8_t ShownPage;

// 80x25 colour text, background intensity instead of blinking, attribute 07h, page 0.
void InitScreen();
void SetCursor(int16_t row, int16_t column);
// Where the last SetCursor on WorkPage put it (since InitScreen, only the program moves it).
void GetCursor(int16_t& row, int16_t& column);
void ShowCursor();
void HideCursor();
// A full redraw: FlipWorkPage, draw (on the page not on view), FlipShownPage.
void FlipWorkPage();
void FlipShownPage();
// Rows top..bottom, columns left..right, in TextAttr; the cursor ends at (bottom, left).
void FillRect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t character);
void ClearRect(int16_t top, int16_t left, int16_t bottom, int16_t right);
// From the cursor to the end of its row; the cursor does not move.
void ClearToEndOfLine();
void Beep();
void GetColours(uint8_t& foreground, uint8_t& background);
void SetColours(uint8_t foreground, uint8_t background);
uint8_t ReadChar();
// One cell at the cursor, which moves right; nothing once the cursor is past column 79.
void PutChar(uint8_t character);
void PutCharRepeat(uint8_t character, int16_t count);
void PutString(const char* text);
// The character that stood at (row, column) before.
uint8_t ReplaceCharAt(int16_t row, int16_t column, uint8_t character);

// Pieces of a profile line: spans of text, blanks, numbers.
#pragma once

#include <stdint.h>

struct Span {
    const char* begin;
    const char* end;
};

bool IsBlank(char c);
// Where the line's comment starts (its end when it has none): a '#' outside double quotes starts
// one; inside them it is text.
const char* CommentStart(Span line);
Span Trim(Span s);
bool Equals(Span s, const char* word);
// Decimal, or hexadecimal after 0x. Reads up to the first blank; false when that is not a number.
bool ReadNumber(Span& s, uint32_t& value);

// Pieces of a profile line: spans of text, blanks, numbers.
#pragma once

#include <stdint.h>

struct Span {
    const char* begin;
    const char* end;
};

bool IsBlank(char c);
Span Trim(Span s);
bool Equals(Span s, const char* word);
// Decimal, or hexadecimal after 0x. Reads up to the first blank; false when that is not a number.
bool ReadNumber(Span& s, uint32_t& value);

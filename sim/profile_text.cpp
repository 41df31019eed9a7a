// Pieces of a profile line: spans of text, blanks, numbers.
#include "sim/profile_text.h"

namespace {

// Cuts a profile line into spans that point into the caller's text, and reads numbers from them,
// without copying. Spans are half-open and need no closing NUL; ReadNumber moves its span past
// what it has read.
int DigitValue(char c, uint8_t base)
{
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

const char* CommentStart(Span line)
{
    bool quoted = false;
    const char* p = line.begin;
    // A quote left open hides every later '#', so the result is then line.end.
    for (; p < line.end && (*p != '#' || quoted); ++p) quoted ^= *p == '"';
    return p;
}

Span Trim(Span s)
{
    while (s.begin < s.end && IsBlank(*s.begin)) ++s.begin;
    while (s.end > s.begin && IsBlank(s.end[-1])) --s.end;
    return s;
}

bool Equals(Span s, const char* word)
{
    const char* p = s.begin;
    for (; *word != '\0'; ++word, ++p) {
        if (p == s.end || *p != *word) return false;
    }
    return p == s.end;
}

bool ReadNumber(Span& s, uint32_t& value)
{
    uint8_t base = 10;
    if (s.end - s.begin > 2 && s.begin[0] == '0' && (s.begin[1] == 'x' || s.begin[1] == 'X')) {
        base = 16;
        s.begin += 2;
    }
    const char* first = s.begin;
    uint32_t result = 0;
    for (; s.begin < s.end && !IsBlank(*s.begin); ++s.begin) {
        const int digit = DigitValue(*s.begin, base);
        // Tested before multiplying, so result never wraps: at 429496729 in base 10, digit 5 is
        // still taken (4294967295) and digit 6 is refused.
        if (digit < 0 || result > (0xFFFFFFFFu - uint32_t(digit)) / base) return false;
        result = result * base + uint32_t(digit);
    }
    value = result;
    return s.begin > first;
}

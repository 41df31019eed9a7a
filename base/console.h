// Console output on standard output: catalogue messages, DOS line ends, a small %s/%d formatter.
#pragma once

#include <stdint.h>

// Writes text, turning each line feed into CR LF as a DOS text stream does.
void PrintText(const char* text);
void PrintChar(char c);
void PrintMessage(uint16_t number);
// The message followed by a line end.
void PrintMessageLine(uint16_t number);
// Formats the message with %s (text) and %d (int) arguments, then prints it.
void PrintFormatted(uint32_t number, ...);  // 32 bits: va_start needs a type that is not promoted

// A message formatted with one number, kept to be printed again as it was while the number stays: the
// bank counters change every sixteen banks. Only for messages whose text never changes.
enum : uint16_t { FormattedTextCapacity = 160 };
struct NumberedText {
    bool formatted;
    uint16_t message;
    int16_t number;
    // The text's length when it holds no line end, so it goes out in one write as it is; else 0.
    uint16_t plainLength;
    char text[FormattedTextCapacity];
};
void PrintNumbered(NumberedText& kept, uint16_t message, int16_t number);

// Prints `layout` with each %s replaced by the text of the message whose number comes next.
void PrintMessagesAs(const char* layout, ...);

// Formats into `out` (always terminated, cut at capacity - 1). Knows %s, %d, %0Nd and %%.
void FormatText(char* out, uint16_t capacity, const char* format, ...);

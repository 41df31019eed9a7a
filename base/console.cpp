// Console output on standard output: catalogue messages, DOS line ends, a small %s/%d formatter.
#include "base/console.h"

#include <stdarg.h>

#include "base/messages.h"
#include "platform/platform.h"

namespace {

// Formatted output is built in two stages: FormatInto fills a bounded TextSink, then PrintText
// sends the finished buffer to DOS in runs split at line feeds. Unformatted messages go straight
// to PrintText. PrintNumbered keeps a formatted text between calls and can bypass PrintText too.
struct TextSink {
    char* out;
    uint16_t capacity;
    uint16_t length;
};

void Append(TextSink& sink, char c)
{
    // One byte stays reserved for the terminator: a capacity of 160 takes 159 characters, and the
    // rest are dropped.
    if (sink.length + 1 < sink.capacity) sink.out[sink.length++] = c;
}

void AppendNumber(TextSink& sink, int32_t value, uint8_t width, char pad)
{
    char digits[12];
    uint8_t count = 0;
    // Negating as unsigned keeps the lowest value in range: -2147483648 becomes 2147483648, which
    // int32_t cannot hold.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Append(sink, '-');
    // The sign uses up one place of the width: -5 with %03d gives "-05".
    for (uint8_t i = count + (value < 0 ? 1 : 0); i < width; ++i) Append(sink, pad);
    while (count > 0) Append(sink, digits[--count]);
}

void FormatInto(TextSink& sink, const char* format, va_list args)
{
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            Append(sink, *p);
            continue;
        }
        ++p;
        char pad = ' ';
        if (*p == '0') {
            pad = '0';
            ++p;
        }
        uint8_t width = 0;
        while (*p >= '0' && *p <= '9') width = uint8_t(width * 10 + (*p++ - '0'));
        switch (*p) {
        case 's':
            for (const char* s = va_arg(args, const char*); *s != '\0'; ++s) Append(sink, *s);
            break;
        case 'd': AppendNumber(sink, va_arg(args, int), width, pad); break;
        case '%': Append(sink, '%'); break;
        default:  // an unknown conversion is a programming error; show it as written
            Append(sink, '%');
            // A format that ends inside a conversion steps back, so that the loop's ++p lands on
            // the terminator and not beyond it.
            if (*p == '\0') --p;
            else Append(sink, *p);
            break;
        }
    }
    sink.out[sink.length] = '\0';
}

uint16_t PlainLength(const char* text)
{
    uint16_t length = 0;
    for (; text[length] != '\0'; ++length) {
        // Zero sends the caller to PrintText, which writes the CR LF pairs; an empty text also
        // gives zero and prints nothing there.
        if (text[length] == '\n') return 0;
    }
    return length;
}

}  // namespace

void PrintText(const char* text)
{
    const char* run = text;
    for (const char* p = text;; ++p) {
        if (*p != '\n' && *p != '\0') continue;
        // A line feed with no text before it has an empty run, so only the CR LF is written.
        if (p > run) DosWriteStdout(run, uint16_t(p - run));
        if (*p == '\0') return;
        DosWriteStdout("\r\n", 2);
        run = p + 1;
    }
}

void PrintChar(char c)
{
    const char text[2] = {c, '\0'};
    PrintText(text);
}

void PrintMessage(uint16_t number) { PrintText(MessageText(number)); }

void PrintMessageLine(uint16_t number)
{
    PrintMessage(number);
    PrintText("\n");
}

void PrintFormatted(uint32_t number, ...)
{
    char line[FormattedTextCapacity];
    TextSink sink = {line, sizeof line, 0};
    va_list args;
    va_start(args, number);
    FormatInto(sink, MessageText(number), args);
    va_end(args);
    PrintText(line);
}

void PrintNumbered(NumberedText& kept, uint16_t message, int16_t number)
{
    // The flag is tested first because message and number mean nothing until the first formatting.
    if (!kept.formatted || kept.message != message || kept.number != number) {
        FormatText(kept.text, sizeof kept.text, MessageText(message), int(number));
        kept.formatted = true;
        kept.message = message;
        kept.number = number;
        kept.plainLength = PlainLength(kept.text);
    }
    if (kept.plainLength != 0) DosWriteStdout(kept.text, kept.plainLength);
    else PrintText(kept.text);
}

void PrintMessagesAs(const char* layout, ...)
{
    va_list args;
    va_start(args, layout);
    char run[2] = {'\0', '\0'};
    for (const char* p = layout; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            PrintMessage(uint16_t(va_arg(args, int)));
            ++p;
            continue;
        }
        // Going through PrintText one character at a time gives line feeds in the layout their CR
        // too.
        run[0] = *p;
        PrintText(run);
    }
    va_end(args);
}

void FormatText(char* out, uint16_t capacity, const char* format, ...)
{
    TextSink sink = {out, capacity, 0};
    va_list args;
    va_start(args, format);
    FormatInto(sink, format, args);
    va_end(args);
}

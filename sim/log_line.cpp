// The call log's lines, built without a C library so the DOS firmware simulator writes them too.
#include "sim/log_line.h"

namespace {

const char* PowerDownName(uint32_t kind)
{
    switch (PowerDownKind(kind)) {
    case PowerDownCycle: return "power cycle";
    case PowerDownOff: return "power off";
    case PowerDownLost: return "power lost";
    }
    // Reached by a kind outside the three named ones, so a log line always has some text.
    return "power ?";
}

// Builds one line in the caller's array. The writing methods return the writer, so calls can be
// chained; the line has no NUL until Finish.
class LineWriter {
public:
    explicit LineWriter(char (&line)[LogLineSize]) : line_(line) {}

    LineWriter& Text(const char* text)
    {
        while (*text != '\0') Put(*text++);
        return *this;
    }

    LineWriter& Hex(uint32_t value, uint8_t digits)
    {
        // Writes exactly `digits` digits, highest first: 1F000h with 8 gives 0001F000. Too few
        // digits keep the low end, so 123h with 2 gives 23.
        for (uint8_t i = digits; i > 0; --i) Put("0123456789ABCDEF"[(value >> (4 * (i - 1))) & 15]);
        return *this;
    }

    // Hexadecimal without leading zeros, as ports are written.
    LineWriter& ShortHex(uint32_t value)
    {
        // Starting at one digit makes 0 print as "0"; 72h takes two. The limit of 8 is tested
        // first because shifting a 32-bit value by 32 is undefined.
        uint8_t digits = 1;
        while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
        return Hex(value, digits);
    }

    LineWriter& Decimal(uint32_t value)
    {
        char digits[DecimalSize];
        FormatDecimal(value, digits);
        return Text(digits);
    }

    uint8_t Finish()
    {
        // Put keeps the last byte of the array free, so there is room for the NUL even after a
        // line was cut.
        line_[length_] = '\0';
        return length_;
    }

private:
    void Put(char c)
    {
        // Characters that no longer fit are dropped without notice, so a line holds at most
        // LogLineSize - 1 of them.
        if (length_ + 1 < LogLineSize) line_[length_++] = c;
    }

    char (&line_)[LogLineSize];
    uint8_t length_ = 0;
};

struct FlashCommandName {
    uint16_t command;
    const char* name;
};

const FlashCommandName FlashCommandNames[] = {{0, "info"}, {2, "read"}, {3, "write"}};

void DescribeKeyboard(const LogEntry& entry, LineWriter& line)
{
    // The low 16 bits carry the key code, and LogKeyNone is a flag beside them.
    const uint32_t code = entry.b & 0xFFFF;
    const bool none = (entry.b & LogKeyNone) != 0;
    line.Text("int16 ").Hex(entry.a, 2);
    // For 05h the program supplied the key, so its code is shown even when the full buffer lost
    // it; the other functions have no code to show without a key.
    if (entry.a == 0x05) {
        line.Text(" ").Hex(code, 4).Text(none ? " lost" : "");
    } else if (none) {
        line.Text(" -> none");
    } else {
        line.Text(" -> ").Hex(code, 4);
    }
}

// AH and AL of the call, then what the screen took from it.
void DescribeVideo(const LogEntry& entry, LineWriter& line)
{
    const uint8_t ah = uint8_t(entry.a >> 8);
    const uint8_t al = uint8_t(entry.a);
    line.Text("int10 ").Hex(ah, 2);
    switch (ah) {
    case 0x00: line.Text(" mode ").Hex(al, 2); break;
    case 0x01: line.Text(" shape ").Hex(entry.b & 0xFFFF, 4); break;
    case 0x05: line.Text(" page ").Decimal(al); break;
    // Bits 16 to 23 of `b` decide: zero is intensity, anything else blinking. The cursor shape
    // above uses the low 16 bits instead.
    case 0x10: line.Text((entry.b >> 16 & 0xFF) == 0 ? " intensity" : " blinking"); break;
    default: line.Text(" ").Hex(al, 2); break;
    }
}

void DescribeFlashCommand(const LogEntry& entry, LineWriter& line)
{
    line.Text("flash ");
    const char* name = nullptr;
    for (const FlashCommandName& known : FlashCommandNames) {
        if (known.command == entry.a) name = known.name;
    }
    // Command 2 with 1F000h reads "flash read 0001F000"; a number without a name, such as 1, reads
    // "flash command 1" and then the value.
    if (name != nullptr) line.Text(name);
    else line.Text("command ").Decimal(entry.a);
    line.Text(" ").Hex(entry.b, 8);
}

}  // namespace

uint8_t FormatDecimal(uint32_t value, char (&text)[DecimalSize])
{
    // The digits are counted first, so they can be filled in from the right without reversing.
    // Counting starts at 1, which gives 0 its one digit; 4294967295 needs ten and, with the NUL,
    // fills DecimalSize.
    uint8_t length = 1;
    for (uint32_t rest = value / 10; rest != 0; rest /= 10) ++length;
    text[length] = '\0';
    // For 1024 this writes 4, 2, 0, 1 into places 3 down to 0, using up `value` on the way.
    for (uint8_t i = length; i > 0; --i, value /= 10) text[i - 1] = char('0' + value % 10);
    return length;
}

uint8_t FormatLogLine(const LogEntry& entry, char (&text)[LogLineSize])
{
    LineWriter line(text);
    switch (entry.kind) {
    case LogFirmwareCall: line.Text("int15 ").Hex(entry.a, 4).Text(" ebx=").Hex(entry.b, 8); break;
    case LogInterrupt: line.Text("int ").Hex(entry.a, 2).Text(" eax=").Hex(entry.b, 8); break;
    case LogPortOut: line.Text("out ").ShortHex(entry.a).Text(" ").Hex(entry.b, 2); break;
    case LogPortIn: line.Text("in ").ShortHex(entry.a).Text(" ").Hex(entry.b, 2); break;
    case LogFlatMode: line.Text(entry.b ? "flat on" : "flat off"); break;
    case LogAllocate: line.Text("alloc ").Decimal(entry.b).Text(" ").Hex(entry.a, 4); break;
    case LogFree: line.Text("free ").Hex(entry.a, 4); break;
    case LogExit: line.Text("exit ").Decimal(entry.b); break;
    case LogHookVector: line.Text("hook ").Hex(entry.a, 2); break;
    case LogWaitForever: line.Text("wait forever"); break;
    case LogKeyboard: DescribeKeyboard(entry, line); break;
    // The remainder keeps the number within 0 to 3 before PowerDownName casts it to the enum.
    case LogPowerDown: line.Text(PowerDownName(entry.b % 4)); break;
    case LogOutput: line.Text("stdout ").Decimal(entry.a); break;
    case LogFlashCommand: DescribeFlashCommand(entry, line); break;
    case LogVideo: DescribeVideo(entry, line); break;
    case LogBell: line.Text("bell"); break;
    case LogClock: line.Text("int1A ").Hex(entry.a, 2); break;
    // A kind without a case still gets a line with its number, so no entry drops out of the log.
    default: line.Text("kind ").Decimal(entry.kind); break;
    }
    return line.Finish();
}

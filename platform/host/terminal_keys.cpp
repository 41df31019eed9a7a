// Terminal bytes to keyboard BIOS key codes: control bytes, xterm, rxvt and Linux console sequences.
#include "platform/host/terminal_keys.h"

#include "sim/key_script.h"

namespace {

enum : uint16_t {
    BiosEsc = 0x011B,
    BiosEnter = 0x1C0D,
    BiosCtrlEnter = 0x1C0A,
    BiosGreyEnter = 0xE00D,
    BiosTab = 0x0F09,
    BiosShiftTab = 0x0F00,
    BiosBackspace = 0x0E08,
    BiosF1 = 0x3B00,  // F1 to F10 have consecutive scan codes
    BiosF11 = 0x8500,
    BiosF12 = 0x8600,
    BiosHome = 0x4700,
    BiosUp = 0x4800,
    BiosPageUp = 0x4900,
    BiosLeft = 0x4B00,
    BiosRight = 0x4D00,
    BiosEnd = 0x4F00,
    BiosDown = 0x5000,
    BiosPageDown = 0x5100,
    BiosInsert = 0x5200,
    BiosDelete = 0x5300,
};

enum : char { Esc = '\x1B' };

uint16_t FunctionKey(int number)
{
    if (number >= 1 && number <= 10) return uint16_t(BiosF1 + ((number - 1) << 8));
    return number == 11 ? BiosF11 : number == 12 ? BiosF12 : 0;
}

// Ctrl with a key: the BIOS hands out the key's scan code with the control character.
uint16_t ControlKey(uint8_t byte)
{
    switch (byte) {
    case '\r': return BiosEnter;
    case '\n': return BiosCtrlEnter;
    case '\t': return BiosTab;
    case '\b': return BiosBackspace;
    case 0x1C: return uint16_t(ScanCodeOf('\\') << 8 | byte);
    case 0x1D: return uint16_t(ScanCodeOf(']') << 8 | byte);
    case 0x1E: return uint16_t(ScanCodeOf('6') << 8 | byte);
    case 0x1F: return uint16_t(ScanCodeOf('-') << 8 | byte);
    }
    return byte >= 0x01 && byte <= 0x1A ? uint16_t(ScanCodeOf(char('a' + byte - 1)) << 8 | byte) : 0;
}

// CSI sequences: ESC [ parameters final. `number` is the first parameter (0 when there is none).
uint16_t CsiKey(char final, int number)
{
    switch (final) {
    case 'A': return BiosUp;
    case 'B': return BiosDown;
    case 'C': return BiosRight;
    case 'D': return BiosLeft;
    case 'H': return BiosHome;
    case 'F': return BiosEnd;
    case 'Z': return BiosShiftTab;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionKey(final - 'P' + 1);
    case '~': break;
    default: return 0;
    }
    switch (number) {
    case 1:
    case 7: return BiosHome;
    case 2: return BiosInsert;
    case 3: return BiosDelete;
    case 4:
    case 8: return BiosEnd;
    case 5: return BiosPageUp;
    case 6: return BiosPageDown;
    }
    if (number >= 11 && number <= 15) return FunctionKey(number - 10);
    if (number >= 17 && number <= 21) return FunctionKey(number - 11);
    if (number == 23 || number == 24) return FunctionKey(number - 12);
    return 0;
}

// SS3 sequences: ESC O final, sent by xterm for F1 to F4 and in application cursor mode.
uint16_t Ss3Key(char final)
{
    if (final >= 'P' && final <= 'S') return FunctionKey(final - 'P' + 1);
    if (final == 'M') return BiosGreyEnter;
    return CsiKey(final, 0);
}

TerminalKey Key(size_t length, uint16_t code) { return TerminalKey{uint8_t(length), code}; }

// Alt with a key, which a terminal sends as ESC and the key: the BIOS gives the scan code with no
// character (Alt+1 to Alt+0 have codes of their own). Never Esc, which means something else.
uint16_t AltKey(char c)
{
    enum : uint8_t { AltDigitsScan = 0x78 };
    if (c >= '1' && c <= '9') return uint16_t((AltDigitsScan + c - '1') << 8);
    if (c == '0') return uint16_t((AltDigitsScan + 9) << 8);
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return uint16_t(ScanCodeOf(lower) << 8);
}

bool Printable(char c) { return c >= 0x20 && c < 0x7F; }

// After ESC: `bytes` holds the whole sequence seen so far. Only an ESC alone is the Esc key; ESC
// and a printable byte that begin no sequence (a lone ESC O or ESC [) are Alt with that key.
TerminalKey EscapeSequence(const char* bytes, size_t count, bool complete)
{
    if (count < 2) return complete ? Key(1, BiosEsc) : Key(0, 0);
    const TerminalKey unfinished = complete ? Key(2, AltKey(bytes[1])) : Key(0, 0);
    if (bytes[1] == 'O') return count < 3 ? unfinished : Key(3, Ss3Key(bytes[2]));
    if (bytes[1] != '[') return Printable(bytes[1]) ? Key(2, AltKey(bytes[1])) : Key(1, BiosEsc);
    if (count < 3) return unfinished;
    const TerminalKey cut = complete ? Key(count, 0) : Key(0, 0);  // a sequence that stopped: dropped
    if (bytes[2] == '[') {                                         // the Linux console's F1 to F5
        if (count < 4) return cut;
        return Key(4, bytes[3] >= 'A' && bytes[3] <= 'E' ? FunctionKey(bytes[3] - 'A' + 1) : 0);
    }
    int number = 0;
    bool first = true;
    for (size_t at = 2; at < count && at < 32; ++at) {
        const char c = bytes[at];
        if (c >= 0x40 && c <= 0x7E) return Key(at + 1, CsiKey(c, number));
        if (c == ';') first = false;
        else if (first && c >= '0' && c <= '9' && number < 1000) number = number * 10 + (c - '0');
        else if (c < 0x20 || c > 0x3F) return Key(at, 0);  // not a sequence after all: dropped
    }
    return count >= 32 ? Key(32, 0) : cut;
}

// The bytes after a UTF-8 lead byte that belong to it.
size_t Utf8Length(uint8_t lead)
{
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

TerminalKey DecodeTerminalKey(const char* bytes, size_t count, bool complete)
{
    if (count == 0) return Key(0, 0);
    const uint8_t byte = uint8_t(bytes[0]);
    if (bytes[0] == Esc) return EscapeSequence(bytes, count, complete);
    if (byte == 0x7F) return Key(1, BiosBackspace);
    if (byte < 0x20) return Key(1, ControlKey(byte));
    if (byte < 0x7F) return Key(1, uint16_t(ScanCodeOf(char(byte)) << 8 | byte));
    const size_t length = Utf8Length(byte);
    if (count < length) return complete ? Key(count, 0) : Key(0, 0);
    return Key(length, 0);
}

// The keys of a script by name and code: what a script calls a key, and the code it types. The
// firmware simulator keeps these resident, for the screen dumps; reading a script is load-time work.
#include "sim/key_script.h"

const NamedKey NamedKeys[] = {
    {"Esc", 0x011B},      {"Enter", 0x1C0D}, {"GreyEnter", 0xE00D}, {"Tab", 0x0F09},    {"Backspace", 0x0E08},
    {"F1", 0x3B00},       {"F10", 0x4400},   {"Up", 0x4800},        {"GreyUp", 0x48E0}, {"Down", 0x5000},
    {"GreyDown", 0x50E0}, {"Left", 0x4B00},  {"Right", 0x4D00},     {"Delete", 0x5300},
};
const uint8_t NamedKeyCount = sizeof NamedKeys / sizeof *NamedKeys;

// US layout: each row's characters, unshifted and shifted, have consecutive scan codes.
uint8_t ScanCodeOf(char c)
{
    struct ScanRow {
        const char* plain;
        const char* shifted;
        uint8_t firstScan;
    };
    static const ScanRow ScanRows[] = {
        {"1234567890-=", "!@#$%^&*()_+", 0x02},
        {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
        {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
        {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
        {" ", " ", 0x39},
    };
    for (const ScanRow& row : ScanRows) {
        for (uint8_t i = 0; row.plain[i] != '\0'; ++i) {
            if (row.plain[i] == c || row.shifted[i] == c) return uint8_t(row.firstScan + i);
        }
    }
    return 0;
}

uint16_t CharacterKey(char c) { return uint16_t(ScanCodeOf(c) << 8 | uint8_t(c)); }

uint8_t FormatKeyToken(uint16_t code, char (&token)[KeyTokenSize])
{
    uint8_t length = 0;
    for (const NamedKey& key : NamedKeys) {
        if (key.code != code) continue;
        for (; key.name[length] != '\0'; ++length) token[length] = key.name[length];
        token[length] = '\0';
        return length;
    }
    // A quote cannot stand inside a quoted text; '#' goes as its code, as scripts before the quoted '#' took it.
    const char c = char(code & 0xFF);
    if (c >= ' ' && c <= '~' && c != '"' && c != '#' && CharacterKey(c) == code) {
        token[0] = '"';
        token[1] = c;
        token[2] = '"';
        token[3] = '\0';
        return 3;
    }
    token[length++] = '0';
    token[length++] = 'x';
    for (uint8_t shift = 16; shift > 0; shift -= 4) token[length++] = "0123456789ABCDEF"[(code >> (shift - 4)) & 15];
    token[length] = '\0';
    return length;
}

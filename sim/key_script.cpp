// The key script of a profile: names, codes, quoted texts and @N arrival times.
#include "sim/key_script.h"

namespace {

struct NamedKey {
    const char* name;
    uint16_t code;
};

const NamedKey NamedKeys[] = {
    {"Esc", 0x011B},      {"Enter", 0x1C0D}, {"GreyEnter", 0xE00D}, {"Tab", 0x0F09},    {"Backspace", 0x0E08},
    {"F1", 0x3B00},       {"F10", 0x4400},   {"Up", 0x4800},        {"GreyUp", 0x48E0}, {"Down", 0x5000},
    {"GreyDown", 0x50E0}, {"Left", 0x4B00},  {"Right", 0x4D00},     {"Delete", 0x5300},
};

}  // namespace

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

namespace {

const char* AddKey(MachineProfile& profile, uint16_t code, uint32_t atMs)
{
    if (profile.keyCount == ScriptedKeyLimit) return "more than 64 keys";
    profile.keys[profile.keyCount++] = ScriptedKey{atMs, code};
    return nullptr;
}

const char* AddText(Span text, MachineProfile& profile, uint32_t atMs)
{
    for (const char* c = text.begin; c < text.end; ++c) {
        if (const char* reason = AddKey(profile, CharacterKey(*c), atMs)) return reason;
    }
    return nullptr;
}

const char* AddCode(Span token, MachineProfile& profile, uint32_t atMs)
{
    uint32_t code = 0;
    if (!ReadNumber(token, code) || code > 0xFFFF) return "key code must be a number up to 0xFFFF";
    return AddKey(profile, uint16_t(code), atMs);
}

const char* AddNamed(Span token, MachineProfile& profile, uint32_t atMs)
{
    for (const NamedKey& key : NamedKeys) {
        if (Equals(token, key.name)) return AddKey(profile, key.code, atMs);
    }
    return "unknown key name";
}

// A token is a quoted text, @N, a 0x code or a key name.
const char* AddToken(Span& tokens, MachineProfile& profile, uint32_t& atMs)
{
    if (*tokens.begin == '"') {
        const char* close = tokens.begin + 1;
        while (close < tokens.end && *close != '"') ++close;
        if (close == tokens.end) return "quoted text without its closing quote";
        const Span text = {tokens.begin + 1, close};
        tokens.begin = close + 1;
        return AddText(text, profile, atMs);
    }
    Span token = {tokens.begin, tokens.begin};
    while (token.end < tokens.end && !IsBlank(*token.end)) ++token.end;
    tokens.begin = token.end;
    if (*token.begin == '@') {
        uint32_t time = 0;
        ++token.begin;
        if (!ReadNumber(token, time)) return "expected a time in ms after @";
        if (time < atMs) return "key times must not go back";
        atMs = time;
        return nullptr;
    }
    const bool isCode =
        token.end - token.begin > 1 && token.begin[0] == '0' && (token.begin[1] == 'x' || token.begin[1] == 'X');
    return isCode ? AddCode(token, profile, atMs) : AddNamed(token, profile, atMs);
}

}  // namespace

const char* AddKeyScript(Span tokens, MachineProfile& profile, const char*& refused)
{
    uint32_t atMs = profile.keyCount > 0 ? profile.keys[profile.keyCount - 1].atMs : 0;
    for (tokens = Trim(tokens); tokens.begin < tokens.end; tokens = Trim(tokens)) {
        refused = tokens.begin;
        if (const char* reason = AddToken(tokens, profile, atMs)) return reason;
    }
    refused = tokens.end;
    // A time only holds for keys after it; one at the end would be lost.
    const bool timeUsed = profile.keyCount > 0 && profile.keys[profile.keyCount - 1].atMs == atMs;
    return timeUsed || atMs == 0 ? nullptr : "a time with no key after it";
}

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

// The key script of a profile: names, codes, quoted texts and @N arrival times.
#include "sim/key_script.h"

namespace {

const char* AddKey(MachineProfile& profile, uint16_t code, uint32_t atMs)
{
    // Checked before the write, since keyCount is also the index of the next free slot. The text
    // spells out the limit, so it has to change together with ScriptedKeyLimit.
    if (profile.keyCount == ScriptedKeyLimit) return "more than 64 keys";
    profile.keys[profile.keyCount++] = ScriptedKey{atMs, code};
    return nullptr;
}

const char* AddText(Span text, MachineProfile& profile, uint32_t atMs)
{
    // All characters of a text arrive at the same time, in order. If the script fills up midway,
    // the ones already added stay in the profile.
    for (const char* c = text.begin; c < text.end; ++c) {
        if (const char* reason = AddKey(profile, CharacterKey(*c), atMs)) return reason;
    }
    return nullptr;
}

const char* AddCode(Span token, MachineProfile& profile, uint32_t atMs)
{
    uint32_t code = 0;
    // The range is tested before the cast to 16 bits, which would turn 0x10000 into key 0.
    if (!ReadNumber(token, code) || code > 0xFFFF) return "key code must be a number up to 0xFFFF";
    return AddKey(profile, uint16_t(code), atMs);
}

const char* AddNamed(Span token, MachineProfile& profile, uint32_t atMs)
{
    for (uint8_t i = 0; i < NamedKeyCount; ++i) {
        if (Equals(token, NamedKeys[i].name)) return AddKey(profile, NamedKeys[i].code, atMs);
    }
    return "unknown key name";
}

// A token is a quoted text, @N, a 0x code or a key name.
const char* AddToken(Span& tokens, MachineProfile& profile, uint32_t& atMs)
{
    // Reading the first character relies on the caller having trimmed blanks and found something
    // left.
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
        // Equal times are fine, but @500 followed by @400 is refused: the keyboard model delivers
        // keys in script order and stops at the first that is not due.
        if (time < atMs) return "key times must not go back";
        atMs = time;
        return nullptr;
    }
    // Only a 0x prefix makes a code; a plain 123 is looked up as a key name.
    const bool isCode =
        token.end - token.begin > 1 && token.begin[0] == '0' && (token.begin[1] == 'x' || token.begin[1] == 'X');
    return isCode ? AddCode(token, profile, atMs) : AddNamed(token, profile, atMs);
}

}  // namespace

const char* AddKeyScript(Span tokens, MachineProfile& profile, const char*& refused)
{
    // A further `keys` value carries on from the time of the last key, not from 0.
    uint32_t atMs = profile.keyCount > 0 ? profile.keys[profile.keyCount - 1].atMs : 0;
    for (tokens = Trim(tokens); tokens.begin < tokens.end; tokens = Trim(tokens)) {
        refused = tokens.begin;
        if (const char* reason = AddToken(tokens, profile, atMs)) return reason;
    }
    // All tokens were accepted, so a complaint about a trailing time, as in "a" @500, points at
    // the end of the value.
    refused = tokens.end;
    // A time only holds for keys after it; one at the end would be lost.
    const bool timeUsed = profile.keyCount > 0 && profile.keys[profile.keyCount - 1].atMs == atMs;
    return timeUsed || atMs == 0 ? nullptr : "a time with no key after it";
}

// The key script of a profile: the keys a person presses, in order, with the times they arrive.
#pragma once

#include "sim/machine_profile.h"
#include "sim/profile_text.h"

// Adds the keys of one `keys` value to the profile's script. Null, or why the value is wrong;
// `refused` then points at the token it refuses.
const char* AddKeyScript(Span tokens, MachineProfile& profile, const char*& refused);
inline const char* AddKeyScript(Span tokens, MachineProfile& profile)
{
    const char* refused;
    return AddKeyScript(tokens, profile, refused);
}

enum : uint8_t { KeyTokenSize = 12 };

struct NamedKey {
    const char* name;
    uint16_t code;
};
// What a script calls Esc, Enter, F10 and the other keys without a character.
extern const NamedKey NamedKeys[];
extern const uint8_t NamedKeyCount;

// The scan code of the key that types `c` on a US keyboard (with Shift or without), or 0.
uint8_t ScanCodeOf(char c);
// The keyboard BIOS's code of that key: its scan code, then the character.
uint16_t CharacterKey(char c);

// `code` as a script names it: a key name, a quoted character ("a") or a 0x code, with its NUL;
// returns its length. Dumps of the screen name the key they precede with it.
uint8_t FormatKeyToken(uint16_t code, char (&token)[KeyTokenSize]);

// Keys typed on a terminal as the keyboard BIOS hands them out: byte sequences to key codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/terminal_keys.h"
#include "sim/key_script.h"
#include "sim/profile_text.h"

namespace {

// Hands terminal byte sequences to DecodeTerminalKey and checks the key code it returns and the
// number of bytes it took. The two results together tell three outcomes apart: length 0 asks for
// more bytes, a length with code 0 drops a sequence, and a length with a code is a key. A table
// covers one decode at a time; two more tests compare printable characters with the codes of the
// key script and walk through a buffer of several keys.
struct KeyCase {
    const char* name;
    std::string bytes;
    // It settles sequences that may be the start of a longer one: a lone ESC has length 0 while
    // more bytes may come, and is the Esc key, 0x011B, once the wait is over.
    bool complete;   // no more bytes came within the wait for the rest of a sequence
    uint8_t length;  // bytes taken; 0: waits for more
    // The scan code is in the high byte and the character in the low one: 0x1E61 is scan code 1E
    // with the letter a, 61h. Keys without a character, such as Up at 0x4800, have a low byte of
    // 0.
    uint16_t code;   // 0: no key
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class TerminalKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, DecodeAsTheBiosHandsThemOut)
{
    const KeyCase& c = GetParam();
    // More bytes than one key may be in the buffer: from "ab" the decoder takes one byte and
    // leaves the b for a later call.
    const TerminalKey key = DecodeTerminalKey(c.bytes.data(), c.bytes.size(), c.complete);
    EXPECT_EQ(key.length, c.length);
    EXPECT_EQ(key.code, c.code) << std::hex << key.code;
}

// ESC before a digit is written as two literals because \x takes in every hex digit that follows
// it; joined, the 1 would become part of the escape. The same bytes may stand in two rows with the
// wait over or not: ESC O is Alt+O, 0x1800, when nothing follows, but must wait otherwise, since
// it also begins keys such as F1.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalKeys,
    testing::Values(
        KeyCase{"LoneEscAfterTheWait", "\x1B", true, 1, 0x011B}, KeyCase{"LoneEscBeforeTheWait", "\x1B", false, 0, 0},
        // Alt with a key comes as ESC and the key; Quorin on DOS ignores it, so it must not be Esc.
        KeyCase{"AltX", "\x1Bx", false, 2, 0x2D00}, KeyCase{"AltShiftX", "\x1BX", false, 2, 0x2D00},
        KeyCase{"AltDigit",
                "\x1B"
                "1",
                false, 2, 0x7800},
        KeyCase{"AltZero",
                "\x1B"
                "0",
                false, 2, 0x8100},
        KeyCase{"LoneEscOAfterTheWaitIsAltO", "\x1BO", true, 2, 0x1800},
        KeyCase{"LoneEscBracketAfterTheWaitIsAltBracket", "\x1B[", true, 2, 0x1A00},
        KeyCase{"EscThenAControlKeyIsEscFirst", "\x1B\r", false, 1, 0x011B},
        KeyCase{"EscEscIsEscFirst", "\x1B\x1B", false, 1, 0x011B}, KeyCase{"HalfACsiWaits", "\x1B[2", false, 0, 0},
        KeyCase{"HalfACsiAfterTheWaitIsDropped", "\x1B[2", true, 3, 0}, KeyCase{"HalfAnSs3Waits", "\x1BO", false, 0, 0},
        KeyCase{"Enter", "\r", false, 1, 0x1C0D}, KeyCase{"CtrlEnter", "\n", false, 1, 0x1C0A},
        KeyCase{"KeypadEnter", "\x1BOM", false, 3, 0xE00D}, KeyCase{"Tab", "\t", false, 1, 0x0F09},
        KeyCase{"ShiftTab", "\x1B[Z", false, 3, 0x0F00}, KeyCase{"BackspaceAsDel", "\x7F", false, 1, 0x0E08},
        KeyCase{"BackspaceAsCtrlH", "\b", false, 1, 0x0E08}, KeyCase{"Delete", "\x1B[3~", false, 4, 0x5300},
        KeyCase{"Up", "\x1B[A", false, 3, 0x4800}, KeyCase{"Down", "\x1B[B", false, 3, 0x5000},
        KeyCase{"Right", "\x1B[C", false, 3, 0x4D00}, KeyCase{"Left", "\x1B[D", false, 3, 0x4B00},
        KeyCase{"UpInApplicationMode", "\x1BOA", false, 3, 0x4800},
        KeyCase{"ShiftUpAsUp", "\x1B[1;2A", false, 6, 0x4800}, KeyCase{"Home", "\x1B[H", false, 3, 0x4700},
        KeyCase{"PageDown", "\x1B[6~", false, 4, 0x5100}, KeyCase{"F1Xterm", "\x1BOP", false, 3, 0x3B00},
        KeyCase{"F1Rxvt", "\x1B[11~", false, 5, 0x3B00}, KeyCase{"F1LinuxConsole", "\x1B[[A", false, 4, 0x3B00},
        KeyCase{"F4", "\x1BOS", false, 3, 0x3E00}, KeyCase{"F5", "\x1B[15~", false, 5, 0x3F00},
        KeyCase{"F6", "\x1B[17~", false, 5, 0x4000}, KeyCase{"F10", "\x1B[21~", false, 5, 0x4400},
        KeyCase{"F11", "\x1B[23~", false, 5, 0x8500}, KeyCase{"F12", "\x1B[24~", false, 5, 0x8600},
        KeyCase{"UnknownSequenceDropped", "\x1B[200~", false, 6, 0}, KeyCase{"SmallLetter", "a", false, 1, 0x1E61},
        KeyCase{"CapitalLetter", "A", false, 1, 0x1E41}, KeyCase{"LastLetterRow", "m", false, 1, 0x326D},
        KeyCase{"Digit", "1", false, 1, 0x0231}, KeyCase{"Zero", "0", false, 1, 0x0B30},
        KeyCase{"ShiftedDigit", "!", false, 1, 0x0221}, KeyCase{"Space", " ", false, 1, 0x3920},
        KeyCase{"Minus", "-", false, 1, 0x0C2D}, KeyCase{"Question", "?", false, 1, 0x353F},
        KeyCase{"Quote", "\"", false, 1, 0x2822}, KeyCase{"Backquote", "`", false, 1, 0x2960},
        KeyCase{"Bar", "|", false, 1, 0x2B7C}, KeyCase{"CtrlA", "\x01", false, 1, 0x1E01},
        KeyCase{"OneKeyOfSeveral", "ab", false, 1, 0x1E61}, KeyCase{"Utf8CharacterDropped", "\xC3\xA9", false, 2, 0},
        KeyCase{"HalfAUtf8CharacterWaits", "\xC3", false, 0, 0}),
    testing::PrintToStringParamName());

// A character typed on the terminal is the key a profile's quoted text types, punctuation too: a
// password such as "p@ss" can be scripted.
TEST(TerminalKeys, PrintableCharactersAsTheKeyScriptTypesThem)
{
    std::string all;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"') all += c;
    // With a limit of 64 the 94 characters go in two scripts, of 64 and 30 keys.
    for (size_t at = 0; at < all.size(); at += ScriptedKeyLimit) {  // a script holds at most 64 keys
        const std::string characters = all.substr(at, ScriptedKeyLimit);
        // A new profile for each script, so that keyCount starts at 0 and the keys at index 0.
        MachineProfile profile = {};
        const std::string script = "\"" + characters + "\"";
        ASSERT_EQ(AddKeyScript(Span{script.data(), script.data() + script.size()}, profile), nullptr);
        // The loop below indexes the keys by character, so it may run only if each character gave
        // exactly one key.
        ASSERT_EQ(profile.keyCount, characters.size());
        for (size_t i = 0; i < characters.size(); ++i) {
            // The wait is not over here, yet a printable character must come out at once.
            const TerminalKey key = DecodeTerminalKey(&characters[i], 1, false);
            EXPECT_EQ(key.code, profile.keys[i].code) << "'" << characters[i] << "'";
            // Equal codes are not enough: both sides could lack the scan code and still agree.
            EXPECT_NE(key.code >> 8, 0) << "'" << characters[i] << "' has its key's scan code";
        }
    }
}

TEST(TerminalKeys, EverySequenceOfABufferInTurn)
{
    // F10, x, Enter, Up and a lone ESC: 5 + 1 + 1 + 3 + 1 = 11 bytes.
    const std::string typed = "\x1B[21~x\r\x1B[A\x1B";
    const uint16_t expected[] = {0x4400, 0x2D78, 0x1C0D, 0x4800, 0x011B};
    size_t at = 0;
    for (uint16_t code : expected) {
        // The last ESC needs the wait to be over; otherwise it would give length 0 and no key.
        const TerminalKey key = DecodeTerminalKey(typed.data() + at, typed.size() - at, true);
        // A length of 0 would leave the position where it is, and the next round would decode the
        // same bytes again.
        ASSERT_GT(key.length, 0);
        EXPECT_EQ(key.code, code);
        at += key.length;
    }
    EXPECT_EQ(at, typed.size());
}

}  // namespace

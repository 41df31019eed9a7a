// Keys through the keyboard BIOS (int 16h): enhanced read, enhanced status, store keystroke.
#include "tui/keyboard.h"

#include "platform/platform.h"

namespace {

// Each wrapper loads a function number into a zeroed register set and raises the interrupt:
// ReadKey waits, KeyAvailable only looks, and a stuffed key comes back through both. The last two
// functions just take a key code apart.
enum : uint8_t { KeyboardVector = 0x16, StoreKeystroke = 0x05, ReadEnhanced = 0x10, StatusEnhanced = 0x11 };
enum : uint8_t { GreyByte = 0xE0 };

}  // namespace

KeyCode ReadKey()
{
    Registers regs = {};
    regs.a.h = ReadEnhanced;
    CallInterrupt(KeyboardVector, regs);
    return regs.a.x;
}

bool KeyAvailable()
{
    Registers regs = {};
    regs.a.h = StatusEnhanced;
    CallInterrupt(KeyboardVector, regs);
    return !regs.zero;
}

void StuffKey(KeyCode key)
{
    Registers regs = {};
    regs.a.h = StoreKeystroke;
    regs.c.x = key;
    CallInterrupt(KeyboardVector, regs);
}

void FlushKeys()
{
    while (KeyAvailable()) ReadKey();
}

bool KeyHasChar(KeyCode key)
{
    const uint8_t character = uint8_t(key);
    return character != 0 && character != GreyByte;
}

uint8_t CharKeyScan(KeyCode key)
{
    const uint8_t scan = uint8_t(key >> 8);
    // Grey Enter, E00Dh, has a character but scan E0h and gives 0; 1E61h gives 1Eh.
    return KeyHasChar(key) && scan != GreyByte ? scan : 0;
}

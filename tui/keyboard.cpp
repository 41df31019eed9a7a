// Keys through the keyboard BIOS (int 16h): enhanced read and enhanced status.
#include "tui/keyboard.h"

#include "platform/platform.h"

namespace {

enum : uint8_t { KeyboardVector = 0x16, ReadEnhanced = 0x10, StatusEnhanced = 0x11 };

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

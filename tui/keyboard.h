// Keys through the keyboard BIOS (int 16h, enhanced services): scan code high, character low.
#pragma once

#include <stdint.h>

typedef uint16_t KeyCode;

enum : KeyCode {
    KeyF10 = 0x4400,
};

enum : uint8_t { CharBackspace = 0x08, CharEnter = 0x0D, CharEsc = 0x1B };

// Waits for a key and removes it from the buffer.
KeyCode ReadKey();
// True when a key waits; never waits, never removes.
bool KeyAvailable();

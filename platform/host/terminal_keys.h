// Keys typed on a Linux terminal as the keyboard BIOS hands them out: the bytes a terminal sends
// for a key, made into the int 16h key code (scan code high, character low) of a US keyboard.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct TerminalKey {
    uint8_t length;  // bytes taken; 0: the bytes begin a key whose rest has not come yet
    uint16_t code;   // 0: the bytes make no key the BIOS knows (they are dropped)
};

// The key at the start of `bytes`. `complete`: no more bytes are coming for now, so a lone Esc
// is the Esc key and not the start of an escape sequence. Modifiers of function and cursor keys
// are not told apart; characters outside ASCII make no key.
TerminalKey DecodeTerminalKey(const char* bytes, size_t count, bool complete);

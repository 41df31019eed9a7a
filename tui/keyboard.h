// Keys through the keyboard BIOS (int 16h, enhanced services): scan code high, character low.
#pragma once

#include <stdint.h>

typedef uint16_t KeyCode;

// Grey keys carry E0h: the grey cursor keys in the character byte, the keypad's Enter and '/' in
// the scan byte. Wherever a key is tested, its grey twin is accepted too.
enum : KeyCode {
    KeyGoOn = 0x0001,  // never typed: placed in the buffer by the program itself
    KeyEsc = 0x011B,
    KeyEnter = 0x1C0D,
    KeyGreyEnter = 0xE00D,
    KeyTab = 0x0F09,
    KeyShiftTab = 0x0F00,
    KeyBackspace = 0x0E08,
    KeyF1 = 0x3B00,
    KeyF10 = 0x4400,
    KeyUp = 0x4800,
    KeyGreyUp = 0x48E0,
    KeyDown = 0x5000,
    KeyGreyDown = 0x50E0,
    KeyLeft = 0x4B00,
    KeyGreyLeft = 0x4BE0,
    KeyRight = 0x4D00,
    KeyGreyRight = 0x4DE0,
    KeyDelete = 0x5300,
    KeyGreyDelete = 0x53E0,
    KeySlash = 0x352F,
    KeyGreySlash = 0xE02F,
};

enum : uint8_t { CharBackspace = 0x08, CharEnter = 0x0D, CharEsc = 0x1B };

inline bool IsKey(KeyCode key, KeyCode main, KeyCode grey) { return key == main || key == grey; }

// Waits for a key and removes it from the buffer.
KeyCode ReadKey();
// True when a key waits; never waits, never removes.
bool KeyAvailable();
// Places the code at the end of the BIOS keyboard buffer, as if typed; lost when the buffer is full.
void StuffKey(KeyCode key);
// Drops every key typed ahead.
void FlushKeys();
// True when the low byte is neither 0 nor E0h.
bool KeyHasChar(KeyCode key);
// The scan code of a key that produces a character on the main block, else 0.
uint8_t CharKeyScan(KeyCode key);

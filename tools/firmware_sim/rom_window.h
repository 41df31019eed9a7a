// The running BIOS's identity header where the program reads it, just below 4 GB. DOSBox has no
// memory there, so the S3 card's linear frame buffer is moved over that address.
#pragma once

#include <stdint.h>

// Moves the frame buffer over `address` and checks that a byte written there reads back.
bool OpenRomWindow(uint32_t address);
// Copies `count` bytes (at most 64 KB past `address`) to `address`, inside the open window.
void ShowInRomWindow(uint32_t address, const uint8_t* bytes, uint16_t count);

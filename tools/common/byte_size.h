// Sizes the companion programs take: bytes in decimal or 0x hexadecimal, or a number with K or M.
#pragma once

#include <stdint.h>

#include <string>

// False when `text` is no such size, or one above `limit`.
bool ParseByteSize(const std::string& text, uint64_t limit, uint64_t& bytes);

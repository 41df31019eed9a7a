// The scramble key of password files: one build setting (QUORIN_PASSWORD_KEY) for Quorin and the tools.
#pragma once

#include <stdint.h>

#ifndef QUORIN_PASSWORD_KEY
#error "QUORIN_PASSWORD_KEY comes from the build; configure with CMake"
#endif

constexpr uint8_t PasswordScrambleKey[] = {QUORIN_PASSWORD_KEY};
static_assert(sizeof PasswordScrambleKey == 10, "the scramble key has ten bytes");

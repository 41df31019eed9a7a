// The setup password as the firmware receives it.
#pragma once

#include <stdint.h>

enum : uint8_t { PasswordBufferSize = 66, PasswordCells = 33 };

extern uint8_t PasswordBuffer[PasswordBufferSize];
extern uint8_t PasswordLength;

// Reads and verifies the file named by /P; ends the program when it cannot be used.
void LoadPasswordFile();

// The setup password as the firmware receives it.
#pragma once

#include <stdint.h>

enum : uint8_t { PasswordBufferSize = 66, PasswordCells = 33 };

// Firmware answers to the verification call that mean "required, and the one given is wrong".
enum : uint8_t { PasswordRefused = 0x80, PasswordRefusedAlso = 0x81 };

inline bool IsPasswordRefusal(uint8_t status) { return status == PasswordRefused || status == PasswordRefusedAlso; }

extern uint8_t PasswordBuffer[PasswordBufferSize];
extern uint8_t PasswordLength;

// Reads and verifies the file named by /P; ends the program when it cannot be used.
void LoadPasswordFile();
// The firmware's verification of the buffer's password: AH of the call.
uint8_t VerifySetupPassword();
// Asks on the console until the firmware accepts or three tries failed. False: refused.
bool EnsureSetupPasswordOnConsole();
// Clears the password wherever the program put it, so it does not outlive the run.
void WipePassword();

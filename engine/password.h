// The setup password as the firmware receives it: the buffer, the password file's decoding, the
// firmware's verification.
#pragma once

#include <stdint.h>

enum : uint8_t { PasswordBufferSize = 66, PasswordCells = 33, PasswordFileReadLength = 73 };

extern uint8_t PasswordBuffer[PasswordBufferSize];
extern uint8_t PasswordLength;

// Fills the buffer from the first `read` bytes of a password file. False when the file cannot be
// used (its count does not fit).
bool DecodePasswordFile(const uint8_t* bytes, int32_t read);
// The firmware's verification of the buffer's password: AH of the call.
uint8_t VerifySetupPassword();
void ClearPasswordBuffer();
// The password box edits one byte a character; the firmware takes cells of the character and a zero.
void WidenPassword();
void NarrowPassword();
// Clears the password wherever the program put it, so it does not outlive the run.
void WipePassword();

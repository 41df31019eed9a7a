// The masked one-line entry of the password box, and the password box with its retries.
#pragma once

#include <stdint.h>

#include "tui/keyboard.h"

// Edits `text` in a field of `cells` at (row, column), starting with `key` (0: only place the
// cursor); the key that ended the editing.
KeyCode EditMaskedField(KeyCode key, uint8_t* text, int16_t row, int16_t column, int16_t cells);
// `cells` characters and a terminator: '*' for each character of `text`, blanks after.
void MaskText(char* destination, const uint8_t* text, int16_t cells);
// The step routine of PasswordBox.
uint16_t PasswordStep(uint16_t step);
// 1 accepted, 0 cancelled.
uint8_t AskSetupPassword();
// 1 when the work may go on: no password needed, or one the firmware accepted.
uint8_t EnsureSetupPassword();

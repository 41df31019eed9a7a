// The message catalogue: every text Quorin shows, by number.
#pragma once

#include <stdint.h>

enum : uint16_t { MessageCount = 91 };

// Callers pass only numbers from 0 to 90; the accessor does not check the range.
const char* MessageText(uint16_t number);
// Writable storage behind messages 27, 41 and 42, which their owners change in place.
char* WritableMessageText(uint16_t number);
// Puts `version` where message 41 or 42 shows its version ("x.xx" until the first fill).
void FillVersionSlot(uint16_t number, const char* version);
